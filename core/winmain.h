#pragma once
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
// be started. Otherwise the program ends inside displayPresent (Escape or close).
int WinMain();

// Start-up up to the music's start: display, close handler, font file, audio, Demo::init.
// The warm-up and the clock's start are the frame loop's (core/frame_loop.h). False, with
// the exit code to return, on a start-up failure.
bool bringUpDemo(int& exitCode);

