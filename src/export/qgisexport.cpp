/*
 * Turns the chosen line styles of a pen document into one QGIS style file, with a report for each
 * that tells where the result is only approximate. Entries with equal pass bytes are grouped into
 * one record, and a queue compiles each record: every pass is planned, compacted and turned into
 * layers of a single symbol, which is then written as XML. The calling thread walks the entries in
 * their chosen order and adds the finished XML, or a renamed copy of the symbol for entries that
 * share a record. Small helpers read option texts and derive names from the file path.
 */
#include "export/qgisexport.h"

#include <algorithm>
#include <unordered_map>

#include "export/compilequeue.h"
#include "export/grouplayers.h"
#include "export/passplan.h"
#include "export/piecelayers.h"
#include "export/plancompact.h"
#include "export/ticklayers.h"
#include "penfile/linestyle.h"
#include "penfile/pendocument.h"

namespace {

using namespace qgisexport;

// Measured under QGIS: the ends and corners of wider pens (polygon outlines, ticks) come out
// some pixels away from the renderer's.
constexpr int kWidestExactPen = 16;
constexpr const char* kVeryWidePen = "a pen wider than 16 pixels ends and turns a few pixels off";
// Far beyond what a pen file of distinct line styles gives; only shared records get there.
constexpr std::size_t kMaxStyleFileBytes = std::size_t{128} << 20;
// A sub-symbol's name is built from its parent's, so symbol.name must be set before the call.
// Under "roads_3" layer 0 gives "@roads_3@0", and layer 1 inside that gives "@@roads_3@0@1".
void NameSubSymbols(QgisSymbol& symbol)
{
    for (std::size_t i = 0; i < symbol.layers.size(); ++i)
        for (QgisSymbol& sub : symbol.layers[i].subSymbol) {
            sub.name = "@" + symbol.name + "@" + std::to_string(i);
            NameSubSymbols(sub);
        }
}

// The names of all nested symbols contain the old name, so they are built anew from the top.
void RenameSymbol(QgisSymbol& symbol, const std::string& name)
{
    if (symbol.name == name)
        return;
    symbol.name = name;
    NameSubSymbols(symbol);
}

// Gathers the layers of all passes of one line style. AddPass is called in pass order, since its
// layers go behind those already there; then Finish once, as it moves the symbol out, and
// TakeReasons last. The options are held by reference and must outlive the compiler.
class CSymbolCompiler {
public:
    CSymbolCompiler(const QgisExportOptions& options, std::string name) : m_options(options), m_name(std::move(name)) {}

    void AddPass(const PassPlan& plan, int passIndex)
    {
        m_out.pass = passIndex;
        // Layers are collected per pass, so that the sort below cannot mix two passes; the reasons
        // stay and add up over all of them.
        m_out.layers.clear();
        CPieceLayers pieces(m_options, m_out);
        CTickLayers ticks(m_options, m_out);
        CGroupLayers groups(m_options, m_out);
        const auto mark = [&](const PassEvent& e, const Placement& p) {
            switch (e.shape.kind) {
            case MarkKind::Tick: ticks.AddTick(e, p); break;
            case MarkKind::AngleTick: ticks.AddAngleTick(e, p); break;
            case MarkKind::Polygon:
            case MarkKind::Polyline: groups.AddGroup(e, p); break;
            }
        };
        for (const std::string& note : plan.notes)
            pieces.Reason(note);
        // A pen's width can depend on the width the user picks, so each of those is tried: one
        // that gives 17 is enough for the note, 16 is not.
        for (const auto* events : {&plan.once, &plan.repeated})
            for (const PassEvent& e : *events)
                for (int u = kMinUserWidth; u <= kMaxUserWidth; ++u)
                    if (e.pen.WidthFor(u) > kWidestExactPen)
                        pieces.Reason(kVeryWidePen);
        pieces.AddOncePieces(plan.once);
        for (const PassEvent& e : plan.once)
            if (e.kind == PassEvent::Mark)
                mark(e, Placement::Once(e.from));
        if (plan.period > 0) {
            pieces.AddRepeatedPieces(plan);
            for (const PassEvent& e : plan.repeated)
                if (e.kind == PassEvent::Mark)
                    mark(e, Placement::Every(plan.start, e.from.d, plan.period));
        }
        // Layers draw one after the other; the pass drew in the order of its codes.
        std::stable_sort(m_out.layers.begin(), m_out.layers.end(),
                         [](const auto& a, const auto& b) { return a.code < b.code; });
        // Runs on the layers in drawing order, before the loop below moves them into the symbol.
        groups.JoinGroups();
        for (EmittedLayer& emitted : m_out.layers) {
            emitted.layer.pass = passIndex;
            m_symbol.layers.push_back(std::move(emitted.layer));
        }
    }

    QgisSymbol Finish()
    {
        // QGIS drops a symbol without layers: a line style that draws nothing gets one that draws nothing.
        if (m_symbol.layers.empty()) {
            QgisLayer none;
            none.className = "SimpleLine";
            none.Set("line_style", "no");
            m_symbol.layers.push_back(std::move(none));
        }
        m_symbol.type = "line";
        m_symbol.name = m_name;
        m_symbol.tags = m_options.tag;
        // The names hold layer indices, so this waits until the last layer is in place.
        NameSubSymbols(m_symbol);
        return std::move(m_symbol);
    }

    std::vector<std::string> TakeReasons() { return std::move(m_out.reasons); }

private:
    const QgisExportOptions& m_options;
    std::string m_name;
    QgisSymbol m_symbol;
    PassLayers m_out;
};

} // namespace

// Only these exact texts are known; any other version gives nothing, not the nearest one.
std::optional<QgisVersion> ParseQgisVersion(std::string_view text)
{
    if (text == "3.22")
        return QgisVersion::V3_22;
    if (text == "3.20")
        return QgisVersion::V3_20;
    if (text == "3.8")
        return QgisVersion::V3_8;
    return std::nullopt;
}

std::optional<QgisUnits> ParseQgisUnits(std::string_view text)
{
    if (text == "pixel")
        return QgisUnits::Pixel;
    if (text == "mm")
        return QgisUnits::Millimetre;
    return std::nullopt;
}

std::string QgisStyleReport::Line() const
{
    std::string line = name + " (line style " + std::to_string(number) + "): ";
    if (Exact())
        return line + "exact";
    line += "approximate: ";
    for (std::size_t i = 0; i < reasons.size(); ++i)
        line += (i ? "; " : "") + reasons[i];
    return line;
}

namespace {

// The passes' bytes, each after its length: equal keys draw alike.
std::string RecordKey(const CLineStyle& style)
{
    std::string key;
    for (const auto& pass : style) {
        // Missing and empty passes leave no trace in the key, so two styles that differ only in
        // such gaps share a record.
        if (!pass || pass->empty())
            continue;
        key += static_cast<char>(pass->size());
        key.append(reinterpret_cast<const char*>(pass->data()), pass->size());
    }
    return key;
}

} // namespace

QgisCompiledStyle CompileLineStyle(const CLineStyle& style, int number, const QgisExportOptions& options)
{
    QgisCompiledStyle out;
    out.report.number = number;
    out.report.name = options.prefix + std::to_string(number);
    CSymbolCompiler compiler(options, out.report.name);
    // The passes are compiled by their slot in the style: of A, B, A only slots 1 and 2 are
    // compiled, and they keep those numbers.
    for (std::size_t i = 0; i < style.size(); ++i) {
        if (!style[i])
            continue;
        // A later pass of the same bytes paints every pixel of this one again, on top.
        const auto later = std::find_if(style.begin() + static_cast<std::ptrdiff_t>(i) + 1, style.end(),
                                        [&](const auto& p) { return p && *p == *style[i]; });
        if (later != style.end())
            continue;
        PassPlan plan = PlanPass(*style[i]);
        CompactPlan(plan);
        compiler.AddPass(plan, static_cast<int>(i));
    }
    out.symbol = compiler.Finish();
    out.report.reasons = compiler.TakeReasons();
    return out;
}

bool QgisExportResult::AllExact() const
{
    // Also true without any reports, as after an export that stopped with an error, so the error
    // needs its own check.
    return std::all_of(reports.begin(), reports.end(), [](const QgisStyleReport& r) { return r.Exact(); });
}

namespace {

// A record compiled once, for the first entry that holds it, and written under that entry's name.
struct RecordCompile {
    const CLineStyle* style = nullptr;
    int number = 0;
    std::size_t entries = 0;   // how many of the chosen entries hold it
    QgisCompiledStyle compiled;
    std::string xml;
};

} // namespace

// No numbers means all line styles. Numbers without a line style are dropped without a report; one
// given twice is written twice.
QgisExportResult ExportToQgis(const CPenDocument& doc, const std::vector<int>& numbers, const QgisExportOptions& options)
{
    std::vector<int> chosen = numbers;
    if (chosen.empty())
        for (int i = 0; i < doc.LineStyleCount(); ++i)
            chosen.push_back(i);
    std::erase_if(chosen, [&](int n) { return doc.LineStyleAt(n) == nullptr; });
    // Table entries may share one record: each record is compiled once, whatever the entries.
    std::vector<RecordCompile> records;
    std::vector<std::size_t> recordOf;
    recordOf.reserve(chosen.size());
    {
        std::unordered_map<std::string, std::size_t> byKey;
        for (const int n : chosen) {
            const CLineStyle* style = doc.LineStyleAt(n);
            // records.size() is the index a new record is about to get; for a known key the old
            // index stays. If entries 4 and 9 hold the same passes and 7 others, recordOf becomes
            // 0, 1, 0 and the first record counts 2 entries.
            const auto [it, fresh] = byKey.try_emplace(RecordKey(*style), records.size());
            if (fresh)
                records.push_back(RecordCompile{style, n, 0, {}, {}});
            ++records[it->second].entries;
            recordOf.push_back(it->second);
        }
    }
    // Records compile and write on several threads; the file is put together here, in order.
    CCompileQueue queue(records.size(), [&](std::size_t i) {
        // Each job works on its own record only, and records must not grow from here on, as that
        // would move them under a running job.
        RecordCompile& r = records[i];
        r.compiled = CompileLineStyle(*r.style, r.number, options);
        AppendQgisSymbolXml(r.xml, r.compiled.symbol);
        // A record with one entry needs only its XML from here on; a shared one keeps its symbol
        // to be renamed for the later entries.
        if (r.entries == 1)
            r.compiled.symbol = {};
    });
    QgisExportResult result;
    CQgisStyleWriter writer;
    // Some 16 KB a line style in large files of mixed passes.
    writer.Reserve(std::min(kMaxStyleFileBytes, chosen.size() * (std::size_t{16} << 10)));
    std::size_t taken = 0;
    for (std::size_t e = 0; e < chosen.size(); ++e) {
        const int n = chosen[e];
        RecordCompile& r = records[recordOf[e]];
        const std::string name = options.prefix + std::to_string(n);
        // Records are numbered in the order of their first entries, so an index equal to taken
        // marks a first entry and a smaller one a repeat. With 0, 1, 0 the third entry finds taken
        // at 2 and is written from the renamed symbol. Take comes before r.xml is read, because a
        // job fills it.
        if (recordOf[e] == taken) {
            queue.Take(taken++);
            writer.AddWritten(r.xml);
            r.xml = {};
        } else {
            RenameSymbol(r.compiled.symbol, name);
            writer.Add(r.compiled.symbol);
        }
        // A copy, since other entries of the record need the same reasons under their own number
        // and name.
        QgisStyleReport report = r.compiled.report;
        report.number = n;
        report.name = name;
        result.reports.push_back(std::move(report));
        if (writer.Size() > kMaxStyleFileBytes) {
            result.reports.clear();
            result.error = "the style file would pass " + std::to_string(kMaxStyleFileBytes >> 20)
                + " MiB; export fewer line styles at a time";
            // The result carries the error and no XML. The queue was declared after records, so it
            // is destroyed before them on this way out too.
            return result;
        }
    }
    result.xml = writer.Finish();
    return result;
}

namespace {

// The result points into path, which must outlive it. A path that ends in a slash gives an empty
// name.
std::string_view FileNameOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string DefaultQgisPrefix(std::string_view penFilePath)
{
    std::string_view name = FileNameOf(penFilePath);
    // Only the last extension goes, and a leading dot is no extension: "maps/roads.v2.pen" gives
    // "roads.v2_", ".pen" gives ".pen_".
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::string(name) + "_";
}

std::string QgisTagFor(std::string_view penFilePath)
{
    std::string tag(FileNameOf(penFilePath));
    // QGIS separates tags by commas, so a comma in the file name would split it into two tags.
    std::replace(tag.begin(), tag.end(), ',', ' ');
    return tag;
}
