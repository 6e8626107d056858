#include "core/demo_clock.h"

#include <cmath>

#include "platform/platform.h"

// Gaps between readings longer than this are a stall of the process itself (stopped, or its
// window system stalled), during which the position cannot be watched moving.
static constexpr double ownStallSeconds = 0.25;

std::int64_t DemoClock::frequency()
{
    return platform().counterFrequency();
}

std::int64_t DemoClock::now()
{
    Platform& p = platform();
    const std::int64_t counter = p.counterNow();
    double position = 0;
    if (!p.musicPlayed(position)) {
        following = stuck = false;
        stillFor = 0;
    } else {
        const double ticksPerSecond = double(p.counterFrequency());
        if (!started || position != lastPosition) {
            stillFor = 0;
            if (stuck)
                stuck = following = false;  // it moves again: followed from where it is
        } else if (const double gap = double(counter - lastCounter) / ticksPerSecond; gap < ownStallSeconds) {
            stillFor += gap;
        }
        if (!stuck && stillFor > stuckSeconds)
            stuck = true;
        if (!stuck) {
            const double clock = double(counter + shift) / ticksPerSecond;
            if (!following) {
                anchor = clock - position;
                following = true;
            }
            const double target = position + anchor;
            const double error = target - clock;
            double next = clock + (std::fabs(error) > jumpSeconds ? error : error * gain);
            if (next > target + leadSeconds)
                next = target + leadSeconds;  // music that stops stops the clock too
            shift = std::llround(next * ticksPerSecond) - counter;
        }
    }
    lastPosition = position;
    lastCounter = counter;

    std::int64_t reading = counter + shift;
    if (started && reading < last)
        reading = last;
    last = reading;
    started = true;
    return reading;
}
