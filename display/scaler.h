#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "base/cpu.h"
#include "base/picture_area.h"
#include "base/pixel.h"
#include "display/converters.h"

// How the frame is enlarged to the screen's pixels. Every mode keeps the frame's aspect ratio
// and centres the picture, black around it.
//   sharp    as large as fits, each frame pixel an even block: a screen pixel wholly inside
//            one frame pixel takes its colour, the one pixel across an edge between two mixes
//            them by how much of it each covers. At a whole factor that is exactly
//            nearest-neighbour; otherwise it is the frame enlarged by the largest whole factor
//            with nearest-neighbour, then filtered linearly, by area, to the final size.
//   integer  the largest whole factor that fits, nearest-neighbour
//   nearest  as large as fits, each screen pixel the frame pixel under its centre
// A screen smaller than the frame gets it shrunk as nearest does, in every mode.
enum class ScaleMode { sharp, integer, nearest };

struct ScaleModeName {
    const char* name;  // as the command line and the page spell it
    ScaleMode mode;
};
extern const ScaleModeName scaleModeNames[3];
// Null when name is none of them.
const ScaleModeName* findScaleMode(const char* name);
const char* scaleModeName(ScaleMode mode);

// Where the picture goes on a screen of this size: all of it on the screen, centred (a
// leftover odd pixel goes right or below). Empty when either size is not above 0.
PictureArea placePicture(ScaleMode mode, int frameWidth, int frameHeight, int screenWidth, int screenHeight);

// The row kernels, a plain set and a vector form, each writing the same bytes. A weight is
// the share of the second pixel in 256ths (1 to 255): each of a pixel's four bytes becomes
// (first * (256 - weight) + second * weight + 128) >> 8.
struct ScalerKernels {
    CpuLevel level;
    // Each of count source pixels factor times over.
    void (*repeat)(const Pixel* source, Pixel* destination, std::int32_t count, std::int32_t factor);
    // For each of count source pixels, runs[j] copies of it, then, where weights[j] is not 0,
    // one pixel of it mixed with source[j + 1]. destination has room for 4 pixels more than
    // that, which a vector form may write.
    void (*spread)(const Pixel* source, Pixel* destination, const std::uint16_t* runs,
                   const std::uint8_t* weights, std::int32_t count);
    // destination[i] = top[i] mixed with bottom[i] by weight.
    void (*blendRows)(const Pixel* top, const Pixel* bottom, Pixel* destination, std::int32_t weight,
                      std::int32_t count);
};
// Plain first, then by rising level.
std::span<const ScalerKernels> scalerKernels();

// Scales frames onto a screen and converts them into its format in the same pass over the
// screen. Set it up with plan for the sizes and the mode (again whenever one changes; the
// same ones cost nothing), then scale each frame. The screen's pixels are a function of the
// frame, the sizes and the mode alone, the same at every CPU level.
struct Scaler {
    // kernels: the set to use, by default the best the processor runs.
    void plan(ScaleMode mode, int frameWidth, int frameHeight, int screenWidth, int screenHeight,
              const ScalerKernels* kernels = nullptr);
    // Writes the frame's picture into screen (rows pitch bytes apart, bytesPerPixel a pixel,
    // as convert writes them). changed: the parts of the frame that differ from the frame
    // last scaled (at any plan; black before the first), the rest of it taken to be as it
    // was. wholeScreen: all of the screen is written, the black around the picture too, as a
    // new screen needs; otherwise the screen is taken to hold what the last call wrote, at
    // the same plan, and only the pixels the changes reach are written. Returns the part of
    // the screen written (empty when nothing was).
    PictureArea scale(const Pixel* frame, std::span<const PictureArea> changed, PixelConverter convert,
                      int bytesPerPixel, std::uint8_t* screen, int pitch, bool wholeScreen);
    // A frame that may differ anywhere, onto the whole screen.
    PictureArea scale(const Pixel* frame, PixelConverter convert, int bytesPerPixel, std::uint8_t* screen, int pitch);
    // The frame last scaled (black before the first), kept across plans for new screen sizes;
    // frameWidth x frameHeight. Only the parts that changed are copied into it.
    const Pixel* lastFrame() const { return shown_.data(); }

    PictureArea area;
    ScaleMode mode = ScaleMode::sharp;
    int frameWidth = 0, frameHeight = 0, screenWidth = 0, screenHeight = 0;
    // Across: for each frame column, how many screen pixels take it whole, and the weight of
    // the next column in the one mixed pixel after them (0: none). Down: for each screen row
    // of the picture, the frame row it starts in and the weight of the next one.
    std::vector<std::uint16_t> runs;
    std::vector<std::uint8_t> columnWeights;
    std::vector<std::int32_t> rows;
    std::vector<std::uint8_t> rowWeights;

private:
    struct Span {
        int first = 0, end = 0;  // frame columns [first, end); empty when end <= first
    };
    void noteChanges(const Pixel* frame, std::span<const PictureArea> changed, bool wholeScreen);
    const Pixel* scaledRow(const Pixel* frame, int row);

    const ScalerKernels* kernels_ = nullptr;
    int factor_ = 0;                  // every frame column this many times over; 0: not so
    std::vector<int> columnStart_;    // the screen column each frame column's run starts at, and the width at the end
    std::vector<Pixel> shown_;        // the frame last scaled
    bool planned_ = false;            // nothing scaled since the last plan that changed something
    std::vector<Span> changed_;       // per frame row, the columns that changed: from the first to the last
    std::vector<Span> needed_;        // per frame row, the columns to scale across: its own changes and its neighbours'
    std::vector<Pixel> slots_[2];     // frame rows scaled across, by the row's parity
    int slotRow_[2] = {-1, -1};
    std::vector<Pixel> mixed_, black_;
};
