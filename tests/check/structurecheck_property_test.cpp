#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "check/reportfindings.h"
#include "check/structurecheck.h"
#include "design/layer.h"
#include "design/layercanvas.h"
#include "layerinvariants.h"
#include "randompass.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Findings that repairs can bring out: the objects on both sides of a removed object, or of a
// Draw Tools object that loses all its settings, become neighbours (two runs of settings that are
// now one, Draws to merge, a Loop that is now first). Apply repairs only what the report showed,
// so a second check may find these.
constexpr int kBroughtOutByRepairs =
    CHK_MERGE_NEIGHBOURS | CHK_PEN_WIDTH | CHK_PEN_COLOR | CHK_BRUSH_COLOR | CHK_LOOP_AT_START;

// Apply mode on bytes, checking what must hold for every repair; answers what apply left.
int ApplyAndCheckInvariants(Bytes& bytes, bool wellFormed = true)
{
    CHeadlessCanvas canvas;
    CLayer layer(bytes, canvas);
    const int length = layer.GetLength();
    std::map<const CDesignObject*, int> xBefore;
    for (const CDesignObject* q : layer.GetObjects())
        xBefore[q] = q->GetX();

    int findings = CHK_APPLY;
    CheckStructure(layer, findings);

    EXPECT_EQ(layer.GetLength(), length);
    EXPECT_LE(bytes.size(), kMaxPassBytes);
    // The layer stays usable: its ring matches the bytes as a fresh decode reads them.
    EXPECT_EQ(LayerInvariants::CheckRing(layer, wellFormed), "");
    EXPECT_EQ(LayerInvariants::CheckFreshDecode(layer), "");
    if (wellFormed) {
        EXPECT_EQ(LayerInvariants::CheckReadable(bytes), "");
    }
    for (const CDesignObject* q : layer.GetObjects()) {
        // Inserted separators are the only new objects; they may reuse a removed one's address.
        const bool maybeNew = q->GetKind() == DesignKind::Skip && q->GetLength() == 0;
        const auto it = xBefore.find(q);
        if (it != xBefore.end() && !maybeNew) {
            EXPECT_EQ(q->GetX(), it->second) << "kind " << q->GetKind();
        }
    }
    return findings & ~CHK_APPLY;
}

} // namespace

TEST(StructureCheckProperty, RepairsKeepTheLineAndLeaveNothingRepairable)
{
    CRandomPass random(4711);
    for (int n = 0; n < 3000; ++n) {
        const Bytes original = random.Next();
        SCOPED_TRACE(::testing::PrintToString(original));
        const int reported = ReportFindings(original);

        Bytes bytes = original;
        const int left = ApplyAndCheckInvariants(bytes);
        // Apply leaves only what it cannot repair: a second end marker, a pass that draws
        // nothing or has no objects (the file-wide check removes those), a separator a full
        // pass has no room for.
        EXPECT_EQ(left & ~(CHK_MANY_END_MARKERS | CHK_PASS_MUST_GO | CHK_MISSING_SEPARATOR), 0);
        EXPECT_EQ(left & ~reported, 0);

        const int second = ReportFindings(bytes);
        const int allowed = left | ((reported & CHK_REPAIRABLE) ? kBroughtOutByRepairs : 0);
        EXPECT_EQ(second & ~allowed, 0) << "reported " << reported << ", second " << second;

        // Repeating apply settles within a few rounds and keeps the invariants every time.
        int rounds = 0;
        for (Bytes previous; previous != bytes && rounds < 5; ++rounds) {
            previous = bytes;
            ApplyAndCheckInvariants(bytes);
        }
        EXPECT_LT(rounds, 5);
        EXPECT_EQ(ReportFindings(bytes) & CHK_REPAIRABLE & ~CHK_MISSING_SEPARATOR, 0);
    }
}

TEST(StructureCheckProperty, ReportModeNeverChangesBytes)
{
    CRandomPass random(99);
    for (int n = 0; n < 1000; ++n) {
        Bytes bytes = random.Next();
        const Bytes before = bytes;
        CHeadlessCanvas canvas;
        CLayer layer(bytes, canvas);
        int findings = 0;
        CheckStructure(layer, findings);
        FixZeroSkips(layer, findings);
        EXPECT_EQ(bytes, before);
    }
}

TEST(StructureCheckProperty, AnyBytesAtAllStayInsideThePass)
{
    // Bytes that are no pass codes, codes cut short, groups with wrong counts: the check reads
    // and writes nothing outside the pass (the sanitizer build watches), keeps the line's length
    // and never grows the pass beyond the limit.
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> smallCode(0, 26);
    std::uniform_int_distribution<int> size(0, static_cast<int>(kMaxPassBytes));
    for (int n = 0; n < 3000; ++n) {
        Bytes bytes(static_cast<std::size_t>(size(rng)));
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(n % 2 ? anyByte(rng) : smallCode(rng));
        const Bytes original = bytes;
        ReportFindings(bytes);
        CHeadlessCanvas canvas;
        const int length = CLayer(bytes, canvas).GetLength();
        ApplyAndCheckInvariants(bytes, false);
        EXPECT_LE(bytes.size(), std::max(original.size(), kMaxPassBytes));
        EXPECT_EQ(CLayer(bytes, canvas).GetLength(), length);
        int findings = CHK_APPLY;
        CLayer again(bytes, canvas);
        FixZeroSkips(again, findings);
    }
}
