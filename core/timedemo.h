#pragma once
#include <cstdint>

#include "core/frame_loop.h"

// Starts the demo, runs `passes` passes of the frame loop timing update, compose and present
// separately, prints the figures and ends through displayClose (the close handlers, exit
// code 0). Returns only when start-up fails, with its exit code. formatName names the pixel
// format frames are converted to, for the figures. startAt and fps: where the demo starts
// (WinMain's); a start after the warm-up prints what catching up there took, on a line first.
int runTimedemo(long passes, const char* formatName, std::int64_t startAt = 0, int fps = 60);

// Prints the figures of `passes` timed passes that took `seconds` in all, stage by stage as
// times holds them, and ends through displayClose. For a run timed in pieces (the page's).
[[noreturn]] void finishTimedemo(long passes, double seconds, const FrameTimes& times, const char* formatName);
