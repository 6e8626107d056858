/*
 * Reports the steady clock's raw tick count and its ticks per second, derived from the clock's
 * period ratio.
 */
#include <chrono>

#include "platform/sdl/sdl_platform.h"

// The steady clock in nanoseconds.
std::int64_t SdlPlatform::counterFrequency()
{
    using Period = std::chrono::steady_clock::period;
    return Period::den / Period::num;
}

std::int64_t SdlPlatform::counterNow()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}
