/*
 * Raw steady_clock ticks and the number of ticks per second.
 */
#include "platform/clock.h"

#include <chrono>

std::int64_t steadyFrequency()
{
    using Period = std::chrono::steady_clock::period;
    return Period::den / Period::num;
}

std::int64_t steadyNow()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}
