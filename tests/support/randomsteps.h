#pragma once

#include <cstdlib>

// Whether this build runs under AddressSanitizer, where every step of a randomized test is many
// times dearer (some twenty times for the layer's edits).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizers = true;
#else
inline constexpr bool kUnderSanitizers = false;
#endif

// The number of steps of a randomized test: `plain` in a normal build, `sanitized` under the
// sanitizers, or the positive whole number in the environment variable `envName` (when given
// and set), for longer runs.
inline int RandomStepCount(int plain, int sanitized, const char* envName = nullptr)
{
    const char* env = envName != nullptr ? std::getenv(envName) : nullptr;
    const int n = env != nullptr ? std::atoi(env) : 0;
    if (n > 0)
        return n;
    return kUnderSanitizers ? sanitized : plain;
}
