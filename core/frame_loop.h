#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>

// The frame loop after start-up, the same for the program, --timedemo and the page.

// Where the passes of the loop spent their time, summed.
struct FrameTimes {
    std::chrono::steady_clock::duration compose{}, present{}, update{};
};

// The latest moment the loop starts from: a day. Catching up on a day of frames takes a
// moment; long before it the demo's 32-bit clock has lost its frames (README: Leaving it
// running).
constexpr std::int64_t latestStart = 86400LL * 1000000000;

// Where the loop starts: where a straight run at fps frames a second is `at` nanoseconds after
// the music began, frame round(at x fps / 1e9) of it (nearest, ties to even). Inside the
// warm-up, the warm-up's remaining black frames; after it, the demo is brought there at once by
// its own updates, a frame apart, drawing only what a later frame shows, so that its next frame
// is that frame of a straight run (exactly so on the fixed clock of --record). fps is also the
// rate the loop catches up at after a gap (60 on a screen). Called after bringUpDemo, with the
// music playing from `at`; `at` from 0 to latestStart and fps from 1 to 1000, else the nearer
// end. Without a call the loop starts at 0 at 60. The next present is of the whole frame (a seek
// puts black or another picture in it). Returns the updates run.
std::int64_t startFrameLoopAt(std::int64_t at, int fps);

// True while the warm-up's black frames are still to be shown.
bool warmingUp();
// The loop's next step: while warming up, one present of the black outputFrame (the last
// of warmUpFrames starts the demo's clock); after that one pass, compose, present, update,
// each stage's time added to times when given. Where the demo's clock has moved on by more
// than a frame and a half since the last update (a stall, a paused window, the page's
// throttled timers), the update catches up a frame at a time (catch_up.h), so every switch
// falls where it does in a straight run. One step per call, so that the page can give each
// its own animation frame.
void stepFrameLoop(FrameTimes* times = nullptr);

// Writes a line after every update, for the tests that hold picture and music together: the
// steady clock in nanoseconds, the demo's time, page, part and countdown, and where the
// platform says the music is (-1: none plays). Null: none.
void logFrameLoopTo(std::FILE* file);
