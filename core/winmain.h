#pragma once
#include <cstdint>

#include "base/pixel.h"
#include "core/demo.h"

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;
constexpr int warmUpFrames = 70;

// The only frame handed to the display; only its band is ever written.
extern Pixel outputFrame[frameWidth * frameHeight];
extern Demo demo;

// Brings the demo up on the display and the installed platform and runs the frame loop for ever. Returns
// only when start-up fails: 1 when the display cannot be opened, 0 when the audio cannot
// be started. Otherwise the program ends inside displayPresent (Escape or close). startAt:
// where a straight run is that many nanoseconds after the music began, the music and the
// picture both (startFrameLoopAt says how); fps, the frame rate it is reached at.
int WinMain(std::int64_t startAt = 0, int fps = 60);

// Start-up up to the music's start: display, close handler, font file, audio, Demo::init, and
// the music from startAt nanoseconds into the tune (silence past its end). The warm-up and the
// clock's start are the frame loop's (core/frame_loop.h). False, with the exit code to return,
// on a start-up failure.
bool bringUpDemo(int& exitCode, std::int64_t startAt = 0);

// During play: music and picture from where a straight run at fps frames a second is `at`
// nanoseconds after the music began, as if started there (the page's jumps).
void seekDemo(std::int64_t at, int fps);

