#include "export/qgissymbol.h"

#include <algorithm>

#include <string_view>

namespace {

const std::string kEmpty;

const std::string& Lookup(const std::vector<std::pair<std::string, std::string>>& list, const std::string& key)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& kv) { return kv.first == key; });
    return it == list.end() ? kEmpty : it->second;
}

void Store(std::vector<std::pair<std::string, std::string>>& list, const std::string& key, std::string value)
{
    // A layer has some fifteen attributes: one allocation for them, not five.
    if (list.capacity() == 0)
        list.reserve(16);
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
    explicit CXmlOut(std::string& out, int depth = 0) : m_out(out), m_depth(depth) {}

    void Open(const char* element)
    {
        Indent();
        m_out += '<';
        m_out += element;
    }
    void Attr(const char* name, std::string_view value)
    {
        m_out += ' ';
        m_out += name;
        m_out += "=\"";
        Escape(value);
        m_out += '"';
    }
    // Ends the start tag of an element with children.
    void Begin()
    {
        m_out += ">\n";
        ++m_depth;
    }
    void EndEmpty() { m_out += "/>\n"; }
    void Close(const char* element)
    {
        --m_depth;
        Indent();
        m_out += "</";
        m_out += element;
        m_out += ">\n";
    }

private:
    // Symbols nest deeply and a file holds thousands of layers: one element a line, no indent.
    void Indent() {}
    // Names and tags come from file names and the command line, in any bytes: what is not a
    // character XML 1.0 allows (bad or overlong UTF-8, surrogates, U+FFFE, U+FFFF, control
    // characters) becomes U+FFFD, so that the file always parses.
    void Escape(std::string_view text)
    {
        std::size_t run = 0;   // start of the characters that need no escape
        std::size_t i = 0;
        while (i < text.size()) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                const std::size_t size = Utf8CharSize(text.substr(i));
                if (size > 0) {
                    i += size;
                    continue;
                }
            } else if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"') {
                ++i;
                continue;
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
    int m_depth;
};

void WriteOption(CXmlOut& w, const char* name, std::string_view value, const char* type)
{
    w.Open("Option");
    w.Attr("name", name);
    w.Attr("value", value);
    w.Attr("type", type);
    w.EndEmpty();
}

void WriteDataDefined(CXmlOut& w, const QgisLayer& layer)
{
    if (layer.expressions.empty())
        return;
    w.Open("data_defined_properties");
    w.Begin();
    w.Open("Option");
    w.Attr("type", "Map");
    w.Begin();
    w.Open("Option");
    w.Attr("name", "properties");
    w.Attr("type", "Map");
    w.Begin();
    for (const auto& [key, expression] : layer.expressions) {
        w.Open("Option");
        w.Attr("name", key);
        w.Attr("type", "Map");
        w.Begin();
        WriteOption(w, "active", "true", "bool");
        WriteOption(w, "expression", expression, "QString");
        WriteOption(w, "type", "3", "int");   // an expression-based property
        w.Close("Option");
    }
    w.Close("Option");
    w.Close("Option");
    w.Close("data_defined_properties");
}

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
        w.Open("prop");
        w.Attr("k", key);
        w.Attr("v", value);
        w.EndEmpty();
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

bool QgisSymbol::operator==(const QgisSymbol& other) const
{
    return type == other.type && name == other.name && tags == other.tags && layers == other.layers;
}

const std::string& QgisLayer::Prop(const std::string& key) const { return Lookup(props, key); }
void QgisLayer::Set(const std::string& key, std::string value) { Store(props, key, std::move(value)); }
const std::string& QgisLayer::Expression(const std::string& key) const { return Lookup(expressions, key); }
void QgisLayer::SetExpression(const std::string& key, std::string expression)
{
    Store(expressions, key, std::move(expression));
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

void CQgisStyleWriter::Add(const QgisSymbol& symbol)
{
    CXmlOut w(m_out, 2);
    WriteSymbol(w, symbol);
}

std::string CQgisStyleWriter::Finish()
{
    CXmlOut w(m_out, 2);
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
