#include "display/refresh_pacer.h"

#include <thread>

void RefreshPacer::start(double hertz)
{
    if (hertz <= 0)
        hertz = 60;  // what a screen that does not say runs at, nearly always
    period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hertz));
    next = Clock::now();
    started = true;
}

void RefreshPacer::wait()
{
    if (!started)
        return;
    const Clock::time_point now = Clock::now();
    if (now < next)
        std::this_thread::sleep_until(next);
    else if (now - next > period)  // a frame or more behind: the ticks start afresh
        next = now;
    next += period;
}
