#include "core/timedemo.h"

#include <chrono>
#include <cstdio>

#include "core/output.h"
#include "core/winmain.h"
#include "display/display.h"

int runTimedemo(long passes, const char* formatName)
{
    int exitCode = 0;
    if (!startDemo(exitCode))
        return exitCode;

    using Clock = std::chrono::steady_clock;
    Clock::duration updateTime{}, composeTime{}, presentTime{};
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < passes; ++i) {
        // The same steps as the frame loop, in its order, with a clock read between them.
        const Clock::time_point t0 = Clock::now();
        demo.compose(outputFrame);
        const Clock::time_point t1 = Clock::now();
        displayPresent(outputFrame);
        const Clock::time_point t2 = Clock::now();
        demo.update();
        const Clock::time_point t3 = Clock::now();
        composeTime += t1 - t0;
        presentTime += t2 - t1;
        updateTime += t3 - t2;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    auto perFrame = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(passes);
    };
    std::printf("timedemo: %ld frames in %.3f s, %.1f frames/s (demo time %.1f s)\n", passes,
                seconds, double(passes) / seconds, double(demo.time));
    std::printf("  update   %8.4f ms/frame\n", perFrame(updateTime));
    std::printf("  compose  %8.4f ms/frame\n", perFrame(composeTime));
    std::printf("  present  %8.4f ms/frame (conversion to %s)\n", perFrame(presentTime), formatName);
    displayClose(finishOutput() ? 0 : 2);
}
