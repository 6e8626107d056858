#pragma once
#include <chrono>

// Keeps presents to the screen's refresh by the clock, where nothing else waits for it (the
// window's own surface on X11, a renderer without vertical sync, a Wayland window with nothing
// new to show): without it the loop would draw as fast as the processor goes, for frames
// nobody sees.
class RefreshPacer {
public:
    // A screen refreshed this many times a second; 60 where it does not say (0 or less).
    void start(double hertz);
    // Sleeps until the next refresh; at once before start.
    void wait();

private:
    using Clock = std::chrono::steady_clock;
    bool started = false;
    Clock::duration period{};
    Clock::time_point next{};
};
