#include "display/wayland/output_scale.h"

#include <algorithm>
#include <cstdint>

int scaledLength(int logical, OutputScale scale)
{
    const std::int64_t twice = 2 * std::int64_t(logical) * scale.numerator;
    const std::int64_t d = scale.denominator;
    // Half away from zero: (2ab + b') / 2b' for positive lengths, mirrored for negative ones.
    return int(twice >= 0 ? (twice + d) / (2 * d) : -((-twice + d) / (2 * d)));
}

OutputScale guessOutputScale(int modeWidth, int modeHeight, int logicalWidth, int logicalHeight)
{
    if (modeWidth <= 0 || modeHeight <= 0 || logicalWidth < 2 || logicalHeight < 2)
        return {};
    // The units of an axis are its pixels over the scale, cut short or rounded: the scale lies
    // strictly between mode / (units + 1) and mode / (units - 1), on both axes.
    const std::int64_t modes[2] = {modeWidth, modeHeight}, units[2] = {logicalWidth, logicalHeight};
    for (std::int64_t q = 1; q <= 120; ++q) {
        std::int64_t p = 1;
        for (int axis = 0; axis < 2; ++axis)  // the least p with p / q > mode / (units + 1)
            p = std::max(p, modes[axis] * q / (units[axis] + 1) + 1);
        bool fits = true;
        for (int axis = 0; axis < 2; ++axis)
            fits = fits && p * (units[axis] - 1) < modes[axis] * q;
        if (fits)
            return {int(p), int(q)};
    }
    return {};
}
