#pragma once

// Checks of the program's own rules, not of its input (input is handled, never asserted). A rule
// broken stops the program where it was broken when checks are on: in Debug builds, and in every
// build under the tests (their main turns them on, and so does VELMORA_CHECKS=1 in the
// environment, for the programs the tests start). Otherwise the first breach is written to
// stderr and the program goes on.
namespace Checks {

bool Enabled();
void SetEnabled(bool enabled);
// Reports rule as broken at file:line; returns only when checks are off.
void Broken(const char* rule, const char* file, int line);

} // namespace Checks

#define VELMORA_CHECK(condition, rule) ((condition) ? void(0) : ::Checks::Broken(rule, __FILE__, __LINE__))
