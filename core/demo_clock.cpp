/*
 * Keeps the demo clock in counter ticks. Each now() reads the platform counter once, and while
 * music plays it re-steers shift so that counter + shift follows the music position plus anchor.
 * Readings are clamped so they never go backwards.
 */
#include "core/demo_clock.h"

#include <cmath>

#include "platform/platform.h"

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
        following = false;
    } else {
        const double ticksPerSecond = double(p.counterFrequency());
        const double clock = double(counter + shift) / ticksPerSecond;
        // On first following, anchor is set so that target equals clock, so the pickup itself
        // never jumps.
        if (!following) {
            anchor = clock - position;
            following = true;
        }
        const double target = position + anchor;
        const double error = target - clock;
        // An error of 0.08 s moves the clock 0.01 s this reading; an error of 0.2 s exceeds
        // jumpSeconds and is taken whole.
        double next = clock + (std::fabs(error) > jumpSeconds ? error : error * gain);
        if (next > target + leadSeconds)
            next = target + leadSeconds;  // music that stops stops the clock too
        shift = std::llround(next * ticksPerSecond) - counter;
    }
    std::int64_t reading = counter + shift;
    if (started && reading < last)
        reading = last;
    last = reading;
    started = true;
    return reading;
}
