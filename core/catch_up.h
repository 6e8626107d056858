#pragma once
#include <cstdint>

#include "core/demo.h"

// Brings the demo from its clock's last step (demo.lastCounter) to now, in its clock's ticks,
// as a run with an update every `step` ticks would have got there: an update at each step
// before now and the last at now, so that every page and scene switch falls in its own step.
// Only the last draws the band. The others draw nothing, or, with keepFeedback, the effect
// window's pictures that a later frame still shows through the warp's feedback trail (the
// last picture before a warp part and the warp's since), so that the picture comes out as a
// straight run's. A gap of up to a step and a half is one update, as the loop always made.
// Returns the updates made.
std::int64_t catchUp(Demo& demo, std::int64_t now, std::int64_t step, bool keepFeedback);
