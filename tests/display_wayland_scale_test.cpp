// The arithmetic of a Wayland window's buffer size: the scale an output's pixels and layout make
// where the compositor names none, and the pixels a logical length covers at a scale.
#include <gtest/gtest.h>

#include "display/wayland/output_scale.h"

TEST(WaylandOutputScale, TheSimplestScaleThatMakesTheLayoutIsTheOneSetWhetherUnitsAreCutShortOrRounded)
{
    struct Case {
        int modeWidth, modeHeight, logicalWidth, logicalHeight;
        OutputScale scale;
    };
    for (const Case& c : {
             Case{1920, 1080, 1920, 1080, {1, 1}},
             Case{2560, 1440, 1280, 720, {2, 1}},
             Case{2560, 1440, 2048, 1152, {5, 4}},
             Case{2560, 1440, 1706, 960, {3, 2}},   // 1706.67 cut short, as wlroots does
             Case{2560, 1440, 1707, 960, {3, 2}},   // ... rounded
             Case{3840, 2160, 2560, 1440, {3, 2}},
             Case{1920, 1080, 1097, 617, {7, 4}},   // 1.75
             Case{3840, 2160, 1280, 720, {3, 1}},
             Case{1366, 768, 1366, 768, {1, 1}},
         }) {
        SCOPED_TRACE(std::to_string(c.modeWidth) + "x" + std::to_string(c.modeHeight) + " as " +
                     std::to_string(c.logicalWidth) + "x" + std::to_string(c.logicalHeight));
        const OutputScale s = guessOutputScale(c.modeWidth, c.modeHeight, c.logicalWidth, c.logicalHeight);
        EXPECT_EQ(s.numerator, c.scale.numerator);
        EXPECT_EQ(s.denominator, c.scale.denominator);
    }
    // Sizes that make no layout give 1: the picture is then drawn at the logical size.
    for (const OutputScale s : {guessOutputScale(0, 0, 0, 0), guessOutputScale(1920, 1080, 1, 1)})
        EXPECT_EQ(s.numerator, s.denominator);
}

TEST(WaylandOutputScale, ALengthAtAScaleIsRoundedHalfAwayFromZero)
{
    struct Case {
        int logical;
        OutputScale scale;
        int pixels;
    };
    for (const Case& c : {Case{1706, {3, 2}, 2559}, Case{1707, {3, 2}, 2561}, Case{640, {5, 4}, 800},
                          Case{641, {5, 4}, 801}, Case{642, {5, 4}, 803}, Case{960, {180, 120}, 1440},
                          Case{1, {150, 120}, 1}, Case{3, {150, 120}, 4}, Case{-3, {3, 2}, -5}}) {
        SCOPED_TRACE(std::to_string(c.logical) + " at " + std::to_string(c.scale.numerator) + "/" +
                     std::to_string(c.scale.denominator));
        EXPECT_EQ(scaledLength(c.logical, c.scale), c.pixels);
    }
}
