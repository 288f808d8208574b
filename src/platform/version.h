#pragma once

// The version both programs report with --version (the About box says the same).
inline constexpr const char* kVelmoraVersion = "2.0";
