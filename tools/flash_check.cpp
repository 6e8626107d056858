#include "tools/flash_check.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace flash {

namespace {

// WCAG's "relative luminance" works on linear R, G and B: each 8-bit value over 255, then
// v / 12.92 up to 0.04045 and ((v + 0.055) / 1.055) ^ 2.4 above.
std::array<float, 256> linearTable()
{
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        table[i] = float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return table;
}
const std::array<float, 256> linear = linearTable();

// A general flash's transitions are changes of 0.1 or more in relative luminance; a red
// flash's, changes of more than 20 in (R - G - B) x 320, negative values taken as 0.
bool reaches(float change, Kind kind)
{
    return kind == general ? change >= 0.1f : change > 20.0f;
}

// General: the darker of the two states is below 0.8 (a flicker among bright states does not
// count). Red: one of the two is a saturated red, R/(R+G+B) >= 0.8.
bool counts(const Swing& s, Kind kind)
{
    if (kind == general)
        return std::min(s.anchor, s.extreme) < 0.8f;
    return s.anchorSaturated || s.extremeSaturated;
}

}  // namespace

void Swing::start(float value, bool saturated)
{
    *this = Swing{value, value, saturated, saturated, 0, false};
}

bool Swing::step(float value, bool saturated, Kind kind)
{
    if (direction == 0) {
        if (reaches(value - anchor, kind)) {
            direction = 1;  // risen from the lowest value so far
        } else if (reaches(extreme - value, kind)) {
            direction = -1;  // fallen from the highest
            anchor = extreme;
            anchorSaturated = extremeSaturated;
        } else {
            if (value < anchor) {
                anchor = value;
                anchorSaturated = saturated;
            }
            if (value > extreme) {
                extreme = value;
                extremeSaturated = saturated;
            }
            return false;
        }
        extreme = value;
        extremeSaturated = saturated;
    } else if ((value - extreme) * direction > 0) {
        extreme = value;  // the run goes on
        extremeSaturated = saturated;
    } else if (reaches((extreme - value) * direction, kind)) {
        anchor = extreme;  // the extreme was a peak or valley: the opposing run begins
        anchorSaturated = extremeSaturated;
        extreme = value;
        extremeSaturated = saturated;
        direction = std::int8_t(-direction);
        counted = false;
    }
    // A falling run can come to count later than it began, once it sinks below 0.8.
    if (direction == 0 || counted || !counts(*this, kind))
        return false;
    counted = true;
    return true;
}

FlashCheck::FlashCheck(int framesPerSecond) : fps(framesPerSecond)
{
    constexpr std::size_t cells = std::size_t(cellsX) * cellsY;
    for (int k = 0; k < kindCount; ++k) {
        swings[k].resize(cells);
        events[k].assign(std::size_t(fps) * cells, 0);
        perSecond[k].assign(cells, 0);
    }
    integral.assign(std::size_t(cellsX + 1) * (cellsY + 1), 0);
    luminance.resize(cells);
    redValue.resize(cells);
    saturated.resize(cells);
}

void FlashCheck::addFrame(const std::uint8_t* rgb)
{
    // Each cell's mean linear R, G and B, and from them its relative luminance, red value and
    // whether it is a saturated red.
    static_assert(cellSize == 4, "the sums below take four pixels a cell");
    float sumR[cellsX], sumG[cellsX], sumB[cellsX];
    for (int cy = 0; cy < cellsY; ++cy) {
        std::fill(sumR, sumR + cellsX, 0.0f);
        std::fill(sumG, sumG + cellsX, 0.0f);
        std::fill(sumB, sumB + cellsX, 0.0f);
        for (int y = 0; y < cellSize; ++y) {
            const std::uint8_t* p = rgb + std::size_t(cy * cellSize + y) * frameWidth * 3;
            for (int cx = 0; cx < cellsX; ++cx, p += 3 * cellSize) {
                sumR[cx] += linear[p[0]] + linear[p[3]] + linear[p[6]] + linear[p[9]];
                sumG[cx] += linear[p[1]] + linear[p[4]] + linear[p[7]] + linear[p[10]];
                sumB[cx] += linear[p[2]] + linear[p[5]] + linear[p[8]] + linear[p[11]];
            }
        }
        for (int cx = 0; cx < cellsX; ++cx) {
            constexpr float perPixel = 1.0f / (cellSize * cellSize);
            const float r = sumR[cx] * perPixel, g = sumG[cx] * perPixel, b = sumB[cx] * perPixel;
            const int i = cy * cellsX + cx;
            luminance[i] = 0.2126f * r + 0.7152f * g + 0.0722f * b;
            redValue[i] = std::max(0.0f, r - g - b) * 320.0f;
            saturated[i] = r + g + b > 0.0f && r >= 0.8f * (r + g + b);
        }
    }

    // This frame's transitions go into the second that ends with it; those of the frame a
    // second ago leave it.
    const std::size_t cells = luminance.size();
    const std::size_t slot = std::size_t(frames % fps) * cells;
    for (int k = 0; k < kindCount; ++k) {
        const Kind kind = Kind(k);
        const std::vector<float>& value = kind == general ? luminance : redValue;
        std::uint8_t* event = events[k].data() + slot;
        for (std::size_t i = 0; i < cells; ++i) {
            bool now = false;
            if (frames == 0)
                swings[k][i].start(value[i], saturated[i]);
            else
                now = swings[k][i].step(value[i], saturated[i], kind);
            perSecond[k][i] = std::uint16_t(perSecond[k][i] - event[i] + now);
            event[i] = now;
        }
    }

    for (int k = 0; k < kindCount; ++k) {
        int fieldX = 0, fieldY = 0;
        const int transitions = countFields(Kind(k), fieldX, fieldY);
        if (transitions > worst[k].transitions)
            worst[k] = {transitions, frames, fieldX * cellSize, fieldY * cellSize};
        if (transitions > limitTransitions) {
            std::vector<Stretch>& over = overLimit[k];
            if (!over.empty() && over.back().lastEnd == frames - 1) {
                over.back().lastEnd = frames;
                over.back().transitions = std::max(over.back().transitions, transitions);
            } else {
                over.push_back({frames, frames, transitions});
            }
        }
    }
    ++frames;
}

int FlashCheck::countFields(Kind kind, int& fieldX, int& fieldY)
{
    // The largest n for which some field has at least thresholdCells cells with n or more
    // transitions in the second: n = 1, 2, ... while one does, each n by an integral image of
    // the cells that reach it.
    const std::vector<std::uint16_t>& count = perSecond[kind];
    constexpr int stride = cellsX + 1;
    int found = 0;
    for (int n = 1;; ++n) {
        int reaching = 0;
        for (int cy = 0; cy < cellsY; ++cy) {
            std::int32_t row = 0;
            for (int cx = 0; cx < cellsX; ++cx) {
                row += count[cy * cellsX + cx] >= n;
                integral[(cy + 1) * stride + cx + 1] = integral[cy * stride + cx + 1] + row;
            }
            reaching += row;
        }
        if (reaching < thresholdCells)
            return found;
        bool any = false;
        for (int y = 0; y + fieldCellsY <= cellsY && !any; ++y)
            for (int x = 0; x + fieldCellsX <= cellsX; ++x) {
                const std::int32_t inField = integral[(y + fieldCellsY) * stride + x + fieldCellsX] -
                                             integral[y * stride + x + fieldCellsX] -
                                             integral[(y + fieldCellsY) * stride + x] + integral[y * stride + x];
                if (inField >= thresholdCells) {
                    any = true;
                    fieldX = x;
                    fieldY = y;
                    break;
                }
            }
        if (!any)
            return found;
        found = n;
    }
}

}  // namespace flash
