#pragma once
#include <cstdint>

// The steady clock in nanoseconds.
std::int64_t steadyFrequency();
std::int64_t steadyNow();
