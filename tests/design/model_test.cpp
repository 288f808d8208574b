// Long random sequences of the editor's edits on random well-formed passes; after every step
// the layer must still be an exact image of its bytes.

#include <cstdlib>

#include <gtest/gtest.h>

#include "editordriver.h"
#include "layerinvariants.h"
#include "randompass.h"
#include "randomsteps.h"

namespace {

// VELMORA_MODEL_EDITS sets the number of edits, for longer runs.
int EditCount() { return RandomStepCount(100000, 25000, "VELMORA_MODEL_EDITS"); }

TEST(ModelTest, RandomEditsKeepTheLayerAnImageOfItsBytes)
{
    const int total = EditCount();
    constexpr int kEditsPerPass = 400;
    int edits = 0;
    int changed = 0;
    for (std::uint32_t seed = 1; edits < total; ++seed) {
        CRandomPass random(seed);
        // Some passes start full, to meet the length limit at once.
        std::vector<std::uint8_t> start = random.Next(random.Chance(20) ? kMaxPassBytes : 120);
        CLinePass bytes(start.begin(), start.end());
        CHeadlessCanvas canvas;
        canvas.m_lineWidth = random.Int(1, 3);
        CLayer layer(bytes, canvas);
        // A pass from a file may carry any tail length; the first edit puts it right.
        layer.Changed();
        ASSERT_EQ(LayerInvariants::CheckAll(layer), "") << "seed " << seed << " before any edit";
        CEditorDriver driver(layer, [&random](int lo, int hi) { return random.Int(lo, hi); });
        std::vector<std::string> history;
        for (int i = 0; i < kEditsPerPass && edits < total; ++i, ++edits) {
            const std::vector<std::uint8_t> before = bytes;
            history.push_back(driver.Step());
            changed += before != bytes;
            const std::string problem = LayerInvariants::CheckAll(layer);
            if (!problem.empty() || driver.refusedBadly) {
                std::string last;
                for (std::size_t h = history.size() > 5 ? history.size() - 5 : 0; h < history.size(); ++h)
                    last += "\n  " + history[h];
                FAIL() << "seed " << seed << ", edit " << i << ": "
                       << (driver.refusedBadly ? "a refused edit changed the pass" : problem) << "\nlast edits:" << last;
            }
        }
    }
    // The edits must actually exercise the model, not be refused throughout.
    EXPECT_GT(changed, total / 4);
}

} // namespace
