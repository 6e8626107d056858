#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Counts general and red flashes, as WCAG 2.x defines them for its "three flashes or below
// threshold" criterion, in a stream of 640x480 frames, second by second; check_flashes.cpp
// reads the frames and says what this found.
//
// The standard's definitions (WCAG 2.2, "general flash and red flash thresholds" and
// "relative luminance"): content passes where there are no more than three general and no
// more than three red flashes in any one second, or where the flashes occurring together
// cover no more than 25 % of any 10-degree field at the usual viewing distance. A general
// flash is a pair of opposing changes in relative luminance of 10 % or more of the maximum,
// where the darker image is below 0.80; a red flash a pair of opposing transitions involving
// a saturated red, which its note takes as: for either or both states of each transition
// R/(R+G+B) >= 0.8, and (R-G-B) x 320 (negative values taken as 0) changing by more than 20,
// for both transitions (Harding and Binnie 2002), R, G and B linear as in relative luminance.
// A transition runs between adjacent peaks and valleys of the signal over time.
//
// The picture is taken as shown full screen on a 1024x768 screen (1.6 screen pixels a frame
// pixel), the screen the standard's note has in mind: there a 341x256 rectangle stands for a
// 10-degree field at the usual viewing distance, 213x160 frame pixels. Flashes count where
// they cover together at least a quarter of such a field. The cells that make up that quarter
// need not flash in step, only as often within the second: stricter than "occurring
// concurrently", so that a moving pattern counts as the flicker it is at each place.
//
// The frame is looked at in cells of 4x4 pixels (0.19 degrees a side), each the mean of its
// pixels' linear light: a checkerboard of squares up to 2 pixels (under 0.1 degree) inverting
// leaves every cell an even grey, which is the standard's exception for fine, balanced
// patterns. A field is 53x40 cells (212x160 pixels), at every cell position in the frame.
namespace flash {

constexpr int frameWidth = 640, frameHeight = 480;
constexpr std::size_t frameBytes = std::size_t(frameWidth) * frameHeight * 3;
constexpr int cellSize = 4;
constexpr int cellsX = frameWidth / cellSize, cellsY = frameHeight / cellSize;
constexpr int fieldCellsX = 53, fieldCellsY = 40;
// A quarter of the field's 2120 cells: 8480 frame pixels, 21709 screen pixels at 1024x768, a
// little under the standard's 21824 (a quarter of 341x256), so the check errs on the strict side.
constexpr int thresholdCells = 530;
// More than three flashes a second, a flash being two opposing transitions.
constexpr int limitTransitions = 6;

enum Kind { general, red, kindCount };

// One area's signal between peaks and valleys: a transition is a run from one extreme of the
// signal to the next in one direction, at least a set size (0.1 of relative luminance; more
// than 20 of the red value). A run ends where the signal has come back the set size from the
// run's extreme, however slowly; that is the start of the opposing run. So a slow fade is one
// transition, and a flicker smaller than the set size none.
struct Swing {
    float anchor = 0;         // where the run began (before the first run: the lowest value)
    float extreme = 0;        // how far it has gone (before the first run: the highest value)
    bool anchorSaturated = false, extremeSaturated = false;  // red: R/(R+G+B) >= 0.8 there
    std::int8_t direction = 0;  // +1 rising, -1 falling, 0 before the first run
    bool counted = false;       // this run has been counted as a transition

    // Starts at the first frame's value.
    void start(float value, bool saturated);
    // The next frame's value; true when the run becomes a transition that counts, which
    // happens at most once a run.
    bool step(float value, bool saturated, Kind kind);
};

// The second, of all seconds with the most transitions over a quarter of a field, that ends
// first, and one field where that many happen.
struct Worst {
    int transitions = 0;   // in each of at least thresholdCells cells of the field
    long lastFrame = -1;   // the second is the fps frames up to and including this one
    int fieldX = 0, fieldY = 0;  // the field's top-left corner, frame pixels
};

// Frames in a row that each end a second over the limit.
struct Stretch {
    long firstEnd, lastEnd;
    int transitions;  // the most in one of these seconds
};

struct FlashCheck {
    explicit FlashCheck(int fps);

    // One frame, R, G, B bytes row by row, frameBytes of them.
    void addFrame(const std::uint8_t* rgb);

    long frames = 0;
    Worst worst[kindCount];
    std::vector<Stretch> overLimit[kindCount];

private:
    // The most transitions in the second up to now that a quarter of some field has, and
    // where; 0 when no field has a quarter of its cells in any transition.
    int countFields(Kind kind, int& fieldX, int& fieldY);

    int fps;
    std::vector<Swing> swings[kindCount];                // per cell
    std::vector<std::uint8_t> events[kindCount];         // per frame of the last second, per cell
    std::vector<std::uint16_t> perSecond[kindCount];     // per cell: transitions in that second
    std::vector<std::int32_t> integral;                  // (cellsX + 1) x (cellsY + 1)
    std::vector<float> luminance, redValue;              // per cell, this frame
    std::vector<std::uint8_t> saturated;
};

}  // namespace flash
