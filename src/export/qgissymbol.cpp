#include "export/qgissymbol.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include <string_view>

namespace {

// Lookup returns a reference, so a miss needs a string that outlives the call.
const std::string kEmpty;

const std::string& Lookup(const std::vector<std::pair<std::string, std::string>>& list, std::string_view key)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& kv) { return kv.first == key; });
    return it == list.end() ? kEmpty : it->second;
}

void Store(std::vector<std::pair<std::string, std::string>>& list, std::string_view key, std::string value,
           std::size_t expected)
{
    // One allocation for what a layer usually has, not five.
    if (list.capacity() == 0)
        list.reserve(expected);
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& kv) { return kv.first == key; });
    if (it == list.end())
        list.emplace_back(key, std::move(value));
    else
        it->second = std::move(value);
}

// The style file is written by hand: a large pen file gives megabytes of it, and a stream writer
// spends most of its time converting to and from QString.
class CXmlOut {
public:
    // Keeps only a reference: the string must outlive the writer.
    explicit CXmlOut(std::string& out) : m_out(out) {}

    void Open(const char* element)
    {
        m_out += '<';
        m_out += element;
        m_element = element;
    }
    void Attr(const char* name, std::string_view value)
    {
        m_out += ' ';
        m_out += name;
        m_out += "=\"";
        Escape(value);
        m_out += '"';
    }
    // Markup of our own, written as it stands.
    void Raw(std::string_view markup) { m_out += markup; }
    // Text inside an attribute value.
    void Text(std::string_view text) { Escape(text); }
    // <prop k="key" v="value"/>, the most frequent element by far.
    void Prop(std::string_view key, std::string_view value)
    {
        m_out += "<prop k=\"";
        Escape(key);
        m_out += "\" v=\"";
        Escape(value);
        m_out += "\"/>";
    }
    // Ends the start tag of an element with children.
    void Begin()
    {
        m_out += '>';
        const std::string_view element = m_element;
        if (element == "symbol" || element == "symbols" || element == "qgis_style")
            m_out += '\n';
    }
    void EndEmpty()
    {
        m_out += "/>";
        LineEnd(m_element);
    }
    void Close(const char* element)
    {
        m_out += "</";
        m_out += element;
        m_out += '>';
        LineEnd(element);
    }

private:
    // A file holds thousands of layers: a line for each symbol and layer, their attributes on it.
    void LineEnd(std::string_view element)
    {
        if (element != "prop" && element != "Option" && element != "data_defined_properties")
            m_out += '\n';
    }
    // Names and tags come from file names and the command line, in any bytes: what is not a
    // character XML 1.0 allows (bad or overlong UTF-8, surrogates, U+FFFE, U+FFFF, control
    // characters) becomes U+FFFD, so that the file always parses.
    void Escape(std::string_view text)
    {
        std::size_t run = 0;   // start of the characters that need no escape
        std::size_t i = 0;
        while (i < text.size()) {
            // Eight plain characters at a time: expressions run to kilobytes of them.
            while (i + 8 <= text.size() && AllPlain(text.data() + i))
                i += 8;
            if (i == text.size())
                break;
            const auto c = static_cast<unsigned char>(text[i]);
            if (kPlain[c]) {
                ++i;
                continue;
            }
            if (c >= 0x80) {
                const std::size_t size = Utf8CharSize(text.substr(i));
                if (size > 0) {
                    i += size;
                    continue;
                }
            }
            m_out.append(text.data() + run, i - run);
            run = ++i;
            switch (c) {
            case '&': m_out += "&amp;"; break;
            case '<': m_out += "&lt;"; break;
            case '>': m_out += "&gt;"; break;
            case '"': m_out += "&quot;"; break;
            case '\n': m_out += "&#10;"; break;
            case '\r': m_out += "&#13;"; break;
            case '\t': m_out += "&#9;"; break;
            default: m_out += "\xEF\xBF\xBD"; break;
            }
        }
        m_out.append(text.data() + run, text.size() - run);
    }

    // Whether none of eight bytes is beyond ASCII, a control character or one of & < > ".
    static bool AllPlain(const char* p)
    {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
        const auto zeroIn = [](std::uint64_t x) { return (x - kOnes) & ~x; };
        // The four marks come in pairs one bit apart: " and & differ in 0x04, < and > in 0x02.
        const std::uint64_t quoteOrAmpersand = (w | kOnes * 0x04) ^ (kOnes * '&');
        const std::uint64_t angle = (w | kOnes * 0x02) ^ (kOnes * '>');
        return ((w | (w - kOnes * 0x20) | zeroIn(quoteOrAmpersand) | zeroIn(angle)) & kHigh) == 0;
    }

    // ASCII that stands for itself in an attribute value.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x80; ++c)
            plain[static_cast<std::size_t>(c)] = c != '&' && c != '<' && c != '>' && c != '"';
        return plain;
    }();

    // The length of the well-formed UTF-8 sequence of an XML character at the start of s, or 0.
    static std::size_t Utf8CharSize(std::string_view s)
    {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned char lead = b(0);
        std::size_t size;
        char32_t cp;
        if (lead >= 0xC2 && lead <= 0xDF) {
            size = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            size = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            size = 4;
            cp = lead & 0x07;
        } else {
            return 0;   // a continuation byte, an overlong lead (C0, C1) or beyond U+10FFFF
        }
        if (s.size() < size)
            return 0;
        for (std::size_t k = 1; k < size; ++k) {
            if ((b(k) & 0xC0) != 0x80)
                return 0;
            cp = (cp << 6) | (b(k) & 0x3F);
        }
        const char32_t least = size == 2 ? 0x80 : size == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return 0;
        return size;
    }

    std::string& m_out;
    const char* m_element = "";
};

// What QGIS takes for an attribute a layer leaves out, where the export would write the same:
// leaving it out reads back the same symbol in a smaller file. Since QGIS 3.0.
struct QgisDefault {
    std::string_view className;   // "" for every class
    std::string_view key;
    std::string_view value;
};
constexpr QgisDefault kQgisDefaults[] = {
    {"SimpleLine", "line_style", "solid"},
    {"SimpleLine", "capstyle", "square"},
    {"SimpleLine", "joinstyle", "bevel"},
    {"SimpleLine", "use_custom_dash", "0"},
    {"SimpleLine", "trim_distance_start", "0"},
    {"SimpleLine", "trim_distance_end", "0"},
    {"MarkerLine", "placement", "interval"},
    {"MarkerLine", "rotate", "1"},
    {"MarkerLine", "offset_along_line", "0"},
    {"HashLine", "placement", "interval"},
    {"HashLine", "rotate", "1"},
    {"HashLine", "offset_along_line", "0"},
    {"HashLine", "hash_angle", "0"},
    {"SimpleMarker", "angle", "0"},
    {"SimpleMarker", "offset", "0,0"},
    {"SimpleMarker", "cap_style", "square"},
    {"SimpleMarker", "joinstyle", "bevel"},
    {"SimpleFill", "style", "solid"},
    {"SimpleFill", "joinstyle", "bevel"},
    {"SvgMarker", "angle", "0"},
    {"SvgMarker", "offset", "0,0"},
    {"SvgMarker", "fixedAspectRatio", "0"},
    // Lengths are in millimetres unless their unit says otherwise.
    {"", "line_width_unit", "MM"},
    {"", "customdash_unit", "MM"},
    {"", "trim_distance_start_unit", "MM"},
    {"", "trim_distance_end_unit", "MM"},
    {"", "interval_unit", "MM"},
    {"", "offset_along_line_unit", "MM"},
    {"", "hash_length_unit", "MM"},
    {"", "size_unit", "MM"},
    {"", "offset_unit", "MM"},
    {"", "outline_width_unit", "MM"},
};

// The values above: asked for every attribute written, most values are numbers and colours.
constexpr std::string_view kDefaultValues[] = {"0", "1", "MM", "0,0", "solid", "bevel", "square", "interval"};
constexpr std::size_t kLongestDefaultValue
    = std::max_element(std::begin(kDefaultValues), std::end(kDefaultValues),
                       [](std::string_view a, std::string_view b) { return a.size() < b.size(); })
          ->size();
static_assert(std::all_of(std::begin(kQgisDefaults), std::end(kQgisDefaults), [](const QgisDefault& d) {
    return std::find(std::begin(kDefaultValues), std::end(kDefaultValues), d.value) != std::end(kDefaultValues);
}));

void WriteDataDefined(CXmlOut& w, const QgisLayer& layer)
{
    if (layer.expressions.empty())
        return;
    w.Raw("<data_defined_properties><Option type=\"Map\"><Option name=\"properties\" type=\"Map\">");
    for (const auto& [key, expression] : layer.expressions) {
        w.Raw("<Option name=\"");
        w.Text(key);
        w.Raw("\" type=\"Map\"><Option name=\"active\" value=\"true\" type=\"bool\"/><Option name=\"expression\" value=\"");
        w.Text(expression);
        // An expression-based property.
        w.Raw("\" type=\"QString\"/><Option name=\"type\" value=\"3\" type=\"int\"/></Option>");
    }
    w.Raw("</Option></Option></data_defined_properties>");
}

// Declared ahead because WriteLayer recurses into it for sub-symbols.
void WriteSymbol(CXmlOut& w, const QgisSymbol& symbol);

void WriteLayer(CXmlOut& w, const QgisLayer& layer)
{
    w.Open("layer");
    w.Attr("class", layer.className);
    // QGIS takes a layer as enabled, unlocked and in pass 0 unless told otherwise.
    if (layer.locked)
        w.Attr("locked", "1");
    if (layer.pass != 0)
        w.Attr("pass", std::to_string(layer.pass));
    w.Begin();
    // The prop form: every QGIS 3 reads it (newer ones also write an Option map of the same).
    for (const auto& [key, value] : layer.props) {
        if (IsQgisDefault(layer.className, key, value))
            continue;
        w.Prop(key, value);
    }
    WriteDataDefined(w, layer);
    for (const QgisSymbol& sub : layer.subSymbol)
        WriteSymbol(w, sub);
    w.Close("layer");
}

void WriteSymbol(CXmlOut& w, const QgisSymbol& symbol)
{
    w.Open("symbol");
    w.Attr("type", symbol.type);
    w.Attr("name", symbol.name);
    if (!symbol.tags.empty())
        w.Attr("tags", symbol.tags);
    w.Begin();
    for (const QgisLayer& layer : symbol.layers)
        WriteLayer(w, layer);
    w.Close("symbol");
}

} // namespace

bool IsQgisDefault(std::string_view className, std::string_view key, std::string_view value)
{
    // Colours, lengths and expressions are longer than any default.
    if (value.size() > kLongestDefaultValue)
        return false;
    if (std::find(std::begin(kDefaultValues), std::end(kDefaultValues), value) == std::end(kDefaultValues))
        return false;
    return std::any_of(std::begin(kQgisDefaults), std::end(kQgisDefaults), [&](const QgisDefault& d) {
        return d.key == key && d.value == value && (d.className.empty() || d.className == className);
    });
}

// Defined here because the header has only a forward declaration of QgisLayer when it declares
// this operator, and comparing the vectors needs the complete type. Comparing layers comes back
// here for their sub-symbols.
bool QgisSymbol::operator==(const QgisSymbol& other) const
{
    return type == other.type && name == other.name && tags == other.tags && layers == other.layers;
}

const std::string& QgisLayer::Prop(std::string_view key) const { return Lookup(props, key); }
// A layer has up to some fifteen attributes and two expressions.
void QgisLayer::Set(std::string_view key, std::string value) { Store(props, key, std::move(value), 16); }
const std::string& QgisLayer::Expression(std::string_view key) const { return Lookup(expressions, key); }
void QgisLayer::SetExpression(std::string_view key, std::string expression)
{
    Store(expressions, key, std::move(expression), 2);
}

CQgisStyleWriter::CQgisStyleWriter() : m_out("<!DOCTYPE qgis_style>\n")
{
    CXmlOut w(m_out);
    w.Open("qgis_style");
    w.Attr("version", "2");
    w.Begin();
    w.Open("symbols");
    w.Begin();
}

void AppendQgisSymbolXml(std::string& out, const QgisSymbol& symbol)
{
    CXmlOut w(out);
    WriteSymbol(w, symbol);
}

void CQgisStyleWriter::Add(const QgisSymbol& symbol) { AppendQgisSymbolXml(m_out, symbol); }

std::string CQgisStyleWriter::Finish()
{
    CXmlOut w(m_out);
    w.Close("symbols");
    w.Open("colorramps");
    w.EndEmpty();
    w.Close("qgis_style");
    return std::move(m_out);
}

std::string WriteQgisStyleXml(const std::vector<QgisSymbol>& symbols)
{
    CQgisStyleWriter writer;
    for (const QgisSymbol& symbol : symbols)
        writer.Add(symbol);
    return writer.Finish();
}
