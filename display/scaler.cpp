#include "display/scaler.h"

#include <algorithm>
#include <cstring>

#include "display/scaler_reference.h"
#include "display/scaler_simd128.h"

const ScaleModeName scaleModeNames[3] = {
    {"sharp", ScaleMode::sharp},
    {"integer", ScaleMode::integer},
    {"nearest", ScaleMode::nearest},
};

const ScaleModeName* findScaleMode(const char* name)
{
    for (const ScaleModeName& m : scaleModeNames)
        if (std::strcmp(m.name, name) == 0)
            return &m;
    return nullptr;
}

const char* scaleModeName(ScaleMode mode)
{
    for (const ScaleModeName& m : scaleModeNames)
        if (m.mode == mode)
            return m.name;
    return "";
}

namespace {

constexpr ScalerKernels kernelTable[] = {
    {CpuLevel::plain, reference::repeatPixels, reference::spreadPixels, reference::blendRows},
#ifdef BRINKHOEF_SIMD128
    {CpuLevel::sse2, simd128::repeatPixels, simd128::spreadPixels, simd128::blendRows},
#endif
};

// Calls step(i, j, w) for each of the area's screen pixels i along one axis, in order: the
// frame pixel j it starts in (of the frame's pixels along that axis) and the weight w of the
// next one in 256ths (0: none, it is frame pixel j alone).
template <class Step>
void mapAxis(ScaleMode mode, std::int64_t frame, std::int64_t area, Step step)
{
    for (std::int64_t i = 0; i < area; ++i) {
        if (mode != ScaleMode::sharp || area < frame) {
            // The frame pixel under the screen pixel's centre; at a whole factor k it is i / k.
            step(i, (2 * i + 1) * frame / (2 * area), 0);
            continue;
        }
        // In units of 1 / area of a frame pixel, screen pixel i covers [i * frame, (i + 1) *
        // frame) and frame pixel j [j * area, (j + 1) * area). A screen pixel is never wider
        // than a frame pixel, so it covers one or two of them.
        const std::int64_t start = i * frame, end = start + frame;
        const std::int64_t j = start / area;
        const std::int64_t over = end - (j + 1) * area;  // how much of it lies in frame pixel j + 1
        const std::int64_t w = over > 0 ? (512 * over + frame) / (2 * frame) : 0;  // rounded
        if (w == 256)
            step(i, j + 1, 0);
        else
            step(i, j, int(w));
    }
}

}  // namespace

std::span<const ScalerKernels> scalerKernels()
{
    return kernelTable;
}

PictureArea placePicture(ScaleMode mode, int frameWidth, int frameHeight, int screenWidth, int screenHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return {};
    const std::int64_t fw = frameWidth, fh = frameHeight, sw = screenWidth, sh = screenHeight;
    std::int64_t w = 0, h = 0;
    const std::int64_t factor = std::min(sw / fw, sh / fh);
    if (mode == ScaleMode::integer && factor >= 1) {
        w = fw * factor;
        h = fh * factor;
    } else if (sw * fh >= sh * fw) {  // the screen is as wide as the frame or wider: bars left and right
        h = sh;
        w = std::max<std::int64_t>(1, sh * fw / fh);
    } else {
        w = sw;
        h = std::max<std::int64_t>(1, sw * fh / fw);
    }
    return {int((sw - w) / 2), int((sh - h) / 2), int(w), int(h)};
}

void Scaler::plan(ScaleMode newMode, int newFrameWidth, int newFrameHeight, int newScreenWidth, int newScreenHeight,
                  const ScalerKernels* newKernels)
{
    const ScalerKernels* chosen = newKernels ? newKernels : &pickVariant(scalerKernels());
    if (chosen == kernels_ && newMode == mode && newFrameWidth == frameWidth && newFrameHeight == frameHeight &&
        newScreenWidth == screenWidth && newScreenHeight == screenHeight)
        return;
    kernels_ = chosen;
    mode = newMode;
    frameWidth = newFrameWidth;
    frameHeight = newFrameHeight;
    screenWidth = newScreenWidth;
    screenHeight = newScreenHeight;
    area = placePicture(mode, frameWidth, frameHeight, screenWidth, screenHeight);
    planned_ = true;
    // The frame last shown stays across new screen sizes, to be shown again at the new one.
    if (shown_.size() != std::size_t(frameWidth) * std::size_t(frameHeight))
        shown_.assign(std::size_t(frameWidth) * std::size_t(frameHeight), 0);
    if (area.empty())
        return;

    runs.assign(std::size_t(frameWidth), 0);
    columnWeights.assign(std::size_t(frameWidth), 0);
    mapAxis(mode, frameWidth, area.width, [&](std::int64_t, std::int64_t j, int w) {
        if (w)
            columnWeights[std::size_t(j)] = std::uint8_t(w);
        else
            ++runs[std::size_t(j)];
    });
    columnStart_.assign(std::size_t(frameWidth) + 1, 0);
    for (std::size_t j = 0; j < std::size_t(frameWidth); ++j)
        columnStart_[j + 1] = columnStart_[j] + runs[j] + (columnWeights[j] ? 1 : 0);
    const bool columnsBlend =
        std::any_of(columnWeights.begin(), columnWeights.end(), [](std::uint8_t w) { return w != 0; });
    factor_ = 0;
    if (!columnsBlend && std::all_of(runs.begin(), runs.end(), [&](std::uint16_t r) { return r == runs[0]; }))
        factor_ = runs[0];

    rows.assign(std::size_t(area.height), 0);
    rowWeights.assign(std::size_t(area.height), 0);
    mapAxis(mode, frameHeight, area.height, [&](std::int64_t i, std::int64_t j, int w) {
        rows[std::size_t(i)] = std::int32_t(j);
        rowWeights[std::size_t(i)] = std::uint8_t(w);
    });

    changed_.assign(std::size_t(frameHeight), Span{});
    needed_.assign(std::size_t(frameHeight), Span{});
    for (std::vector<Pixel>& slot : slots_)
        slot.assign(std::size_t(area.width) + 4, 0);  // the kernels' room past the row
    mixed_.assign(std::size_t(area.width), 0);
    black_.assign(std::size_t(screenWidth), 0);
}

static bool isEmpty(int first, int end)
{
    return end <= first;
}

// Copies the changed parts of the frame into the one kept as last scaled, and notes for each
// frame row the columns to write: from the first changed one to the last, or all of them
// for a whole screen.
void Scaler::noteChanges(const Pixel* frame, std::span<const PictureArea> changed, bool wholeScreen)
{
    const PictureArea all{0, 0, frameWidth, frameHeight};
    for (const PictureArea& reported : frame != shown_.data() ? changed : std::span<const PictureArea>{}) {
        const PictureArea a = clipArea(reported, all);
        for (int y = a.y; y < a.y + a.height; ++y) {
            const std::size_t at = std::size_t(y) * std::size_t(frameWidth) + std::size_t(a.x);
            std::memcpy(shown_.data() + at, frame + at, std::size_t(a.width) * sizeof(Pixel));
        }
    }
    if (area.empty())
        return;
    std::fill(changed_.begin(), changed_.end(), wholeScreen ? Span{0, frameWidth} : Span{});
    for (const PictureArea& reported : wholeScreen ? std::span<const PictureArea>{} : changed) {
        const PictureArea a = clipArea(reported, all);
        for (int y = a.y; y < a.y + a.height; ++y) {
            Span& span = changed_[std::size_t(y)];
            span = isEmpty(span.first, span.end) ? Span{a.x, a.x + a.width}
                                                 : Span{std::min(span.first, a.x), std::max(span.end, a.x + a.width)};
        }
    }
    // A row is scaled across where it changed, and where the rows above and below did, whose
    // screen rows between it and them mix the two.
    for (int y = 0; y < frameHeight; ++y) {
        Span need = changed_[std::size_t(y)];
        for (int neighbour : {y - 1, y + 1}) {
            if (neighbour < 0 || neighbour >= frameHeight)
                continue;
            const Span other = changed_[std::size_t(neighbour)];
            if (isEmpty(other.first, other.end))
                continue;
            need = isEmpty(need.first, need.end)
                       ? other
                       : Span{std::min(need.first, other.first), std::max(need.end, other.end)};
        }
        needed_[std::size_t(y)] = need;
    }
}

// Frame row `row` scaled across the picture's width, where it is needed this frame; each
// row once a frame: a row is needed by its own screen rows and the mixed ones on either
// side, and those come in order.
const Pixel* Scaler::scaledRow(const Pixel* frame, int row)
{
    const Pixel* source = frame + std::size_t(row) * std::size_t(frameWidth);
    if (factor_ == 1)
        return source;
    const int slot = row & 1;
    Pixel* scaled = slots_[slot].data();
    if (slotRow_[slot] != row) {
        // A change reaches the mixed pixel before it too.
        const Span need = needed_[std::size_t(row)];
        const int from = std::max(0, need.first - 1), count = need.end - from;
        if (factor_ > 1)
            kernels_->repeat(source + from, scaled + columnStart_[std::size_t(from)], count, factor_);
        else
            kernels_->spread(source + from, scaled + columnStart_[std::size_t(from)], runs.data() + from,
                             columnWeights.data() + from, count);
        slotRow_[slot] = row;
    }
    return scaled;
}

PictureArea Scaler::scale(const Pixel* frame, PixelConverter convert, int bytesPerPixel, std::uint8_t* screen,
                          int pitch)
{
    const PictureArea all{0, 0, frameWidth, frameHeight};
    return scale(frame, {&all, 1}, convert, bytesPerPixel, screen, pitch, true);
}

PictureArea Scaler::scale(const Pixel* frame, std::span<const PictureArea> changed, PixelConverter convert,
                          int bytesPerPixel, std::uint8_t* screen, int pitch, bool wholeScreen)
{
    // After a new plan the screen holds nothing of it yet.
    wholeScreen = wholeScreen || planned_;
    planned_ = false;
    noteChanges(frame, changed, wholeScreen);
    if (area.empty())
        return {};
    slotRow_[0] = slotRow_[1] = -1;
    int top = area.height, bottom = 0, left = area.width, right = 0;
    for (int y = 0; y < area.height; ++y) {
        const int row = rows[std::size_t(y)];
        const int weight = rowWeights[std::size_t(y)];
        Span need = changed_[std::size_t(row)];
        if (weight) {
            const Span next = changed_[std::size_t(row) + 1];
            if (isEmpty(need.first, need.end))
                need = next;
            else if (!isEmpty(next.first, next.end))
                need = {std::min(need.first, next.first), std::max(need.end, next.end)};
        }
        if (isEmpty(need.first, need.end))
            continue;
        const int x0 = columnStart_[std::size_t(std::max(0, need.first - 1))];
        const int x1 = columnStart_[std::size_t(need.end)];
        std::uint8_t* out = screen + std::ptrdiff_t(area.y + y) * pitch + std::ptrdiff_t(area.x + x0) * bytesPerPixel;
        if (weight == 0 && y > 0 && rows[std::size_t(y) - 1] == row && rowWeights[std::size_t(y) - 1] == 0) {
            // The same frame row taken whole as the screen row above: that row again.
            std::memcpy(out, out - pitch, std::size_t(x1 - x0) * std::size_t(bytesPerPixel));
        } else if (weight == 0) {
            convert(scaledRow(frame, row) + x0, out, x1 - x0);
        } else {
            const Pixel* upper = scaledRow(frame, row);
            kernels_->blendRows(upper + x0, scaledRow(frame, row + 1) + x0, mixed_.data(), weight, x1 - x0);
            convert(mixed_.data(), out, x1 - x0);
        }
        top = std::min(top, y);
        bottom = y + 1;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    if (!wholeScreen)
        return top < bottom ? PictureArea{area.x + left, area.y + top, right - left, bottom - top} : PictureArea{};
    // The black around the picture, in the screen's format (alpha opaque where it has one).
    for (int y = 0; y < screenHeight; ++y) {
        std::uint8_t* line = screen + std::ptrdiff_t(y) * pitch;
        if (y < area.y || y >= area.y + area.height) {
            convert(black_.data(), line, screenWidth);
            continue;
        }
        convert(black_.data(), line, area.x);
        const int end = area.x + area.width;
        convert(black_.data(), line + std::ptrdiff_t(end) * bytesPerPixel, screenWidth - end);
    }
    return {0, 0, screenWidth, screenHeight};
}
