#pragma once
#include "platform/silent_platform.h"

// The services of --record and --timedemo, natively and in the page: silence and the fonts of
// the target's own platform, fonts, and a clock that runs at fps ticks a second and advances
// one tick per read after the first, so that each update steps exactly 1/fps seconds.
struct FixedClockPlatform final : SilentPlatform {
    FixedClockPlatform(int fps, Platform& fonts) : SilentPlatform(fonts), fps(fps) {}

    std::int64_t counterFrequency() override { return fps; }
    std::int64_t counterNow() override { return ticks++; }

private:
    int fps;
    std::int64_t ticks = 0;
};
