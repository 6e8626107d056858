#pragma once
#include <chrono>

// The frame loop after start-up, the same for the program, --timedemo and the page.

// Where the passes of the loop spent their time, summed.
struct FrameTimes {
    std::chrono::steady_clock::duration compose{}, present{}, update{};
};

// True while the warm-up's black frames are still to be shown.
bool warmingUp();
// The loop's next step: while warming up, one present of the black outputFrame (the last
// of warmUpFrames starts the demo's clock); after that one pass, compose, present, update,
// each stage's time added to times when given. One step per call, so that the page can give
// each its own animation frame.
void stepFrameLoop(FrameTimes* times = nullptr);
