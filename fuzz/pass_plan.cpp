// Arbitrary pass bytes planned for the QGIS export: nothing may be read past the pass, the
// sweeps measured from the end must stop, and what the plan holds stays bounded.
#include <algorithm>
#include <cstdlib>

#include "export/passplan.h"
#include "penfile/passcodes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The exact-sized copy lets the sanitizer see any over-read.
    const std::vector<std::uint8_t> pass(data, data + std::min(size, kMaxPassBytes));
    const PassPlan plan = PlanPass(pass);
    // One sweep gives at most one event per code; from the end they are capped at 2000.
    if (plan.period < 0 || plan.once.size() > 2000 + kMaxPassBytes || plan.repeated.size() > kMaxPassBytes)
        std::abort();
    return 0;
}
