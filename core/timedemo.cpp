/*
 * Times the frame loop headless: it brings the demo up, catches up to the start moment, runs the
 * warm-up untimed, then times the asked-for passes stage by stage and prints the figures.
 * finishTimedemo prints them and ends the program through displayClose.
 */
#include "core/timedemo.h"

#include <chrono>
#include <cstdio>

#include "core/output.h"
#include "core/winmain.h"
#include "display/display.h"

int runTimedemo(long passes, const char* formatName, std::int64_t startAt, int fps)
{
    int exitCode = 0;
    if (!bringUpDemo(exitCode, startAt))
        return exitCode;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point seek = Clock::now();
    const std::int64_t updates = startFrameLoopAt(startAt, fps);
    // A start inside the warm-up needs no catch-up, so no line is printed.
    if (updates > 0) {
        const double seconds = std::chrono::duration<double>(Clock::now() - seek).count();
        std::printf("timedemo: started at %.3f s: %lld updates to catch up in %.3f s, %.0f updates/s\n",
                    double(startAt) / 1e9, static_cast<long long>(updates), seconds, double(updates) / seconds);
    }
    // The warm-up passes run before the clock starts, so they are left out of the figures.
    while (warmingUp())
        stepFrameLoop();

    FrameTimes times;
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < passes; ++i)
        stepFrameLoop(&times);
    // finishTimedemo does not return, so nothing follows it.
    finishTimedemo(passes, std::chrono::duration<double>(Clock::now() - start).count(), times, formatName);
}

void finishTimedemo(long passes, double seconds, const FrameTimes& times, const char* formatName)
{
    auto perFrame = [&](std::chrono::steady_clock::duration d) {
        // A stage's total time over all passes, in milliseconds per pass: 120 ms over 60 passes
        // gives 2 ms.
        return std::chrono::duration<double, std::milli>(d).count() / double(passes);
    };
    std::printf("timedemo: %ld frames in %.3f s, %.1f frames/s (demo time %.1f s)\n", passes,
                seconds, double(passes) / seconds, double(demo.time));
    std::printf("  update   %8.4f ms/frame\n", perFrame(times.update));
    std::printf("  compose  %8.4f ms/frame\n", perFrame(times.compose));
    std::printf("  present  %8.4f ms/frame (conversion to %s)\n", perFrame(times.present), formatName);
    // Exit code 2 when the figures could not all be written to stdout.
    displayClose(finishOutput() ? 0 : 2);
}
