/*
 * Stores a layer's attributes and expressions as short ordered key lists, and turns a list of
 * symbols into the text of one style file. WriteQgisStyleXml owns the output string, and a single
 * CXmlOut appends to it and carries the nesting depth through the whole walk. WriteSymbol and
 * WriteLayer call each other, because a layer may hold a symbol of its own, so the output nests as
 * deeply as the tree does. Elements and attributes appear in the order of the calls.
 */
#include "export/qgissymbol.h"

#include <algorithm>

#include <string_view>

namespace {

// Lookup returns a reference, so a miss needs a string that outlives the call.
const std::string kEmpty;

// Takes the first match of a linear search. A hit refers into the list itself, so a later Store
// that appends and reallocates leaves the reference dangling. A key stored with an empty value
// looks the same as a missing one.
const std::string& Lookup(const std::vector<std::pair<std::string, std::string>>& list, const std::string& key)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& kv) { return kv.first == key; });
    return it == list.end() ? kEmpty : it->second;
}

// A replaced value stays at its old position, so the written order is that of each key's first
// Set.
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
    // Keeps only a reference: the string must outlive the writer.
    explicit CXmlOut(std::string& out) : m_out(out) {}

    // Leaves the start tag unfinished. The Attr calls must follow directly, then either Begin,
    // later matched by Close, or EndEmpty, which leaves the depth as it was.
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
    void Indent() { m_out.append(static_cast<std::size_t>(m_depth), ' '); }
    // Copies unescaped stretches in one piece. For "a&b" the loop stops at index 1, appends "a"
    // and the entity and sets run to 2; the append after the loop adds "b".
    void Escape(std::string_view text)
    {
        std::size_t run = 0;   // start of the characters that need no escape
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char, fall
            // below 0x20 and be dropped as control characters.
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"')
                continue;
            m_out.append(text.data() + run, i - run);
            run = i + 1;
            switch (c) {
            case '&': m_out += "&amp;"; break;
            case '<': m_out += "&lt;"; break;
            case '>': m_out += "&gt;"; break;
            case '"': m_out += "&quot;"; break;
            // A parser turns a raw line break or tab inside an attribute into a space; the numeric
            // references survive reading.
            case '\n': m_out += "&#10;"; break;
            case '\r': m_out += "&#13;"; break;
            case '\t': m_out += "&#9;"; break;
            default: break;   // other control characters cannot appear in XML 1.0 at all
            }
        }
        m_out.append(text.data() + run, text.size() - run);
    }

    std::string& m_out;
    int m_depth = 0;
};

void WriteOption(CXmlOut& w, const char* name, std::string_view value, const char* type)
{
    w.Open("Option");
    w.Attr("name", name);
    w.Attr("value", value);
    w.Attr("type", type);
    w.EndEmpty();
}

// Nests one map per expression inside "properties", which stands between the collection's name and
// type. A layer without expressions gets no element at all.
void WriteDataDefined(CXmlOut& w, const QgisLayer& layer)
{
    if (layer.expressions.empty())
        return;
    w.Open("data_defined_properties");
    w.Begin();
    w.Open("Option");
    w.Attr("type", "Map");
    w.Begin();
    WriteOption(w, "name", "", "QString");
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
    WriteOption(w, "type", "collection", "QString");
    w.Close("Option");
    w.Close("data_defined_properties");
}

// Declared ahead because WriteLayer recurses into it for sub-symbols.
void WriteSymbol(CXmlOut& w, const QgisSymbol& symbol);

void WriteLayer(CXmlOut& w, const QgisLayer& layer)
{
    w.Open("layer");
    w.Attr("class", layer.className);
    w.Attr("enabled", "1");
    w.Attr("locked", layer.locked ? "1" : "0");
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
    w.Attr("alpha", "1");
    w.Attr("clip_to_extent", "1");
    w.Attr("force_rhr", "0");
    if (!symbol.tags.empty())
        w.Attr("tags", symbol.tags);
    w.Begin();
    for (const QgisLayer& layer : symbol.layers)
        WriteLayer(w, layer);
    w.Close("symbol");
}

} // namespace

// Defined here because the header has only a forward declaration of QgisLayer when it declares
// this operator, and comparing the vectors needs the complete type. Comparing layers comes back
// here for their sub-symbols.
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

std::string WriteQgisStyleXml(const std::vector<QgisSymbol>& symbols)
{
    std::string out = "<!DOCTYPE qgis_style>\n";
    // Only a starting estimate of 24 KB a symbol, so three symbols reserve 73,728 bytes; longer
    // output still grows the string.
    out.reserve(symbols.size() * 24576);
    CXmlOut w(out);
    w.Open("qgis_style");
    w.Attr("version", "2");
    w.Begin();
    w.Open("symbols");
    w.Begin();
    for (const QgisSymbol& symbol : symbols)
        WriteSymbol(w, symbol);
    w.Close("symbols");
    w.Open("colorramps");
    w.EndEmpty();
    w.Close("qgis_style");
    return out;
}
