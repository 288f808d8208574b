#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A QGIS symbol as its style file holds it: layers of a class with their attributes, expressions
// for data-defined attributes, and a sub-symbol for the layers that draw through one.

struct QgisLayer;

struct QgisSymbol {
    std::string type;   // "line", "marker" or "fill"
    std::string name;
    std::string tags;
    std::vector<QgisLayer> layers;

    bool operator==(const QgisSymbol&) const;
};

struct QgisLayer {
    std::string className;
    bool locked = false;
    int pass = 0;
    std::vector<std::pair<std::string, std::string>> props;         // in the order written
    std::vector<std::pair<std::string, std::string>> expressions;   // data-defined key, expression
    std::vector<QgisSymbol> subSymbol;                              // none or one

    // The attribute's value; "" when it is not set.
    const std::string& Prop(std::string_view key) const;
    // Sets the attribute, replacing an earlier value.
    void Set(std::string_view key, std::string value);
    const std::string& Expression(std::string_view key) const;
    void SetExpression(std::string_view key, std::string expression);

    bool operator==(const QgisLayer&) const = default;
};

// Whether QGIS reads the layer the same without this attribute; the style file leaves such out.
bool IsQgisDefault(std::string_view className, std::string_view key, std::string_view value);

// The whole style file, as QGIS's Style Manager imports it.
std::string WriteQgisStyleXml(const std::vector<QgisSymbol>& symbols);

// One symbol as the style file holds it, appended to out.
void AppendQgisSymbolXml(std::string& out, const QgisSymbol& symbol);

// The same file written one symbol at a time, so that it need not hold every symbol at once.
class CQgisStyleWriter {
public:
    CQgisStyleWriter();
    void Add(const QgisSymbol& symbol);
    // A symbol already written by AppendQgisSymbolXml.
    void AddWritten(std::string_view symbolXml) { m_out += symbolXml; }
    // Room for so many bytes, so that a large file is not copied as it grows.
    void Reserve(std::size_t bytes) { m_out.reserve(bytes); }
    std::size_t Size() const { return m_out.size(); }
    std::string Finish();

private:
    std::string m_out;
};

