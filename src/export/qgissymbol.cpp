#include "export/qgissymbol.h"

#include <algorithm>

#include <QString>
#include <QXmlStreamWriter>

namespace {

const std::string kEmpty;

const std::string& Lookup(const std::vector<std::pair<std::string, std::string>>& list, const std::string& key)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& kv) { return kv.first == key; });
    return it == list.end() ? kEmpty : it->second;
}

void Store(std::vector<std::pair<std::string, std::string>>& list, const std::string& key, std::string value)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& kv) { return kv.first == key; });
    if (it == list.end())
        list.emplace_back(key, std::move(value));
    else
        it->second = std::move(value);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

void WriteOption(QXmlStreamWriter& w, const char* name, const QString& value, const char* type)
{
    w.writeEmptyElement(QStringLiteral("Option"));
    w.writeAttribute(QStringLiteral("name"), QLatin1String(name));
    w.writeAttribute(QStringLiteral("value"), value);
    w.writeAttribute(QStringLiteral("type"), QLatin1String(type));
}

void WriteDataDefined(QXmlStreamWriter& w, const QgisLayer& layer)
{
    if (layer.expressions.empty())
        return;
    w.writeStartElement(QStringLiteral("data_defined_properties"));
    w.writeStartElement(QStringLiteral("Option"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("Map"));
    WriteOption(w, "name", QString(), "QString");
    w.writeStartElement(QStringLiteral("Option"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("properties"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("Map"));
    for (const auto& [key, expression] : layer.expressions) {
        w.writeStartElement(QStringLiteral("Option"));
        w.writeAttribute(QStringLiteral("name"), Q(key));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("Map"));
        WriteOption(w, "active", QStringLiteral("true"), "bool");
        WriteOption(w, "expression", Q(expression), "QString");
        WriteOption(w, "type", QStringLiteral("3"), "int");   // an expression-based property
        w.writeEndElement();
    }
    w.writeEndElement();
    WriteOption(w, "type", QStringLiteral("collection"), "QString");
    w.writeEndElement();
    w.writeEndElement();
}

void WriteSymbol(QXmlStreamWriter& w, const QgisSymbol& symbol);

void WriteLayer(QXmlStreamWriter& w, const QgisLayer& layer)
{
    w.writeStartElement(QStringLiteral("layer"));
    w.writeAttribute(QStringLiteral("class"), Q(layer.className));
    w.writeAttribute(QStringLiteral("enabled"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("locked"), layer.locked ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("pass"), QString::number(layer.pass));
    // Both forms, as QGIS writes them: the Option map for current versions, prop for older ones.
    w.writeStartElement(QStringLiteral("Option"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("Map"));
    for (const auto& [key, value] : layer.props)
        WriteOption(w, key.c_str(), Q(value), "QString");
    w.writeEndElement();
    for (const auto& [key, value] : layer.props) {
        w.writeEmptyElement(QStringLiteral("prop"));
        w.writeAttribute(QStringLiteral("k"), Q(key));
        w.writeAttribute(QStringLiteral("v"), Q(value));
    }
    WriteDataDefined(w, layer);
    for (const QgisSymbol& sub : layer.subSymbol)
        WriteSymbol(w, sub);
    w.writeEndElement();
}

void WriteSymbol(QXmlStreamWriter& w, const QgisSymbol& symbol)
{
    w.writeStartElement(QStringLiteral("symbol"));
    w.writeAttribute(QStringLiteral("type"), Q(symbol.type));
    w.writeAttribute(QStringLiteral("name"), Q(symbol.name));
    w.writeAttribute(QStringLiteral("alpha"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("clip_to_extent"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("force_rhr"), QStringLiteral("0"));
    if (!symbol.tags.empty())
        w.writeAttribute(QStringLiteral("tags"), Q(symbol.tags));
    for (const QgisLayer& layer : symbol.layers)
        WriteLayer(w, layer);
    w.writeEndElement();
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

std::string WriteQgisStyleXml(const std::vector<QgisSymbol>& symbols)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeDTD(QStringLiteral("<!DOCTYPE qgis_style>"));
    w.writeStartElement(QStringLiteral("qgis_style"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("2"));
    w.writeStartElement(QStringLiteral("symbols"));
    for (const QgisSymbol& symbol : symbols)
        WriteSymbol(w, symbol);
    w.writeEndElement();
    w.writeEmptyElement(QStringLiteral("colorramps"));
    w.writeEndElement();
    w.writeEndDocument();
    // The writer starts its formatting with a line break.
    return text.trimmed().toStdString() + "\n";
}
