#pragma once

// How many of an output's pixels a surface covers, as a Wayland compositor scales it. Plain
// arithmetic, apart from the protocol, so that it can be tested on its own.

// A scale as a fraction.
struct OutputScale {
    int numerator = 1, denominator = 1;
};

// The pixels a surface of this many logical units covers at this scale: rounded half away
// from zero, as the fractional scale protocol has it for a window.
int scaledLength(int logical, OutputScale scale);

// The scale of an output of modeWidth x modeHeight pixels that the compositor lays out as
// logicalWidth x logicalHeight units, where it does not name the scale itself: the simplest
// fraction (the smallest denominator, at most 120, the protocol's step) that makes that
// layout, whether the compositor cut the units short or rounded them. Scales are set by
// people, as 1.25 or 3/2: the simplest is theirs. 1 where the sizes are unusable.
OutputScale guessOutputScale(int modeWidth, int modeHeight, int logicalWidth, int logicalHeight);
