/*
 * Holds one process-wide switch for rule checks and acts on a broken rule: abort with a message
 * while the switch is on, otherwise one message for the whole run.
 */
#include "platform/checks.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool EnabledAtStart()
{
#ifndef NDEBUG
    return true;
#else
    const char* value = std::getenv("VELMORA_CHECKS");
    return value && std::strcmp(value, "1") == 0;
#endif
}

std::atomic<bool>& EnabledFlag()
{
    // Initialised on first use, so the environment is read once; SetEnabled then overrides that
    // value.
    static std::atomic<bool> enabled{EnabledAtStart()};
    return enabled;
}

} // namespace

namespace Checks {

bool Enabled() { return EnabledFlag().load(std::memory_order_relaxed); }

void SetEnabled(bool enabled) { EnabledFlag().store(enabled, std::memory_order_relaxed); }

void Broken(const char* rule, const char* file, int line)
{
    if (Enabled()) {
        std::fprintf(stderr, "velmora: broken rule at %s:%d: %s\n", file, line, rule);
        std::fflush(stderr);
        std::abort();
    }
    static std::atomic<bool> told{false};
    // The atomic exchange lets just one caller see false, even when several threads break rules at
    // once.
    if (!told.exchange(true))
        std::fprintf(stderr, "velmora: broken rule at %s:%d: %s (further breaches are not reported)\n", file, line,
                     rule);
}

} // namespace Checks
