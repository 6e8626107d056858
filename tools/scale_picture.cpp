// Shows what the display makes of a frame on a screen: a recorded frame scaled by the
// program's own scaler in one mode onto a screen of a given size, written as a PNG, whole or
// the part of the screen that shows a rectangle of the frame. tools/make-pictures makes the
// README's pictures of the modes with it.
//   usage: scale_picture FRAME.png OUT.png MODE WIDTHxHEIGHT [X,Y,W,H]
// X,Y,W,H is a rectangle of the frame; OUT.png is then the screen pixels it covers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/converters.h"
#include "display/headless/png_writer.h"
#include "display/scaler.h"
#include "generators/png_read.h"

namespace {

bool readFrame(const char* path, std::vector<Pixel>& frame, int& width, int& height)
{
    RgbImage image;
    if (!readPngRgb(path, image))
        return false;
    width = image.width;
    height = image.height;
    frame.resize(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = Pixel(image.rgb[3 * i]) << 16 | Pixel(image.rgb[3 * i + 1]) << 8 | image.rgb[3 * i + 2];
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: scale_picture FRAME.png OUT.png sharp|integer|nearest WIDTHxHEIGHT [X,Y,W,H]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6)
        return usage();
    const ScaleModeName* mode = findScaleMode(argv[3]);
    int screenWidth = 0, screenHeight = 0;
    int x = 0, y = 0, w = 0, h = 0;
    if (!mode || std::sscanf(argv[4], "%dx%d", &screenWidth, &screenHeight) != 2 || screenWidth <= 0 ||
        screenHeight <= 0 || (argc == 6 && std::sscanf(argv[5], "%d,%d,%d,%d", &x, &y, &w, &h) != 4))
        return usage();
    std::vector<Pixel> frame;
    int frameWidth = 0, frameHeight = 0;
    if (!readFrame(argv[1], frame, frameWidth, frameHeight)) {
        std::fprintf(stderr, "scale_picture: cannot read %s\n", argv[1]);
        return 1;
    }

    // The bytes R, G, B, as PNG rows take them.
    const PixelFormat& rgb = *findPixelFormat("bgr24");
    const PixelConverter convert = chooseConverter(rgb.bits, rgb.redMask, rgb.greenMask, rgb.blueMask);
    const int pitch = screenWidth * 3;
    std::vector<std::uint8_t> screen(std::size_t(pitch) * std::size_t(screenHeight));
    Scaler scaler;
    scaler.plan(mode->mode, frameWidth, frameHeight, screenWidth, screenHeight);
    scaler.scale(frame.data(), convert, 3, screen.data(), pitch);

    int left = 0, top = 0, cropWidth = screenWidth, cropHeight = screenHeight;
    if (argc == 6) {
        // The screen pixels the frame's rectangle covers, as the picture's size maps them.
        const PictureArea& a = scaler.area;
        left = a.x + int(std::int64_t(x) * a.width / frameWidth);
        top = a.y + int(std::int64_t(y) * a.height / frameHeight);
        cropWidth = a.x + int(std::int64_t(x + w) * a.width / frameWidth) - left;
        cropHeight = a.y + int(std::int64_t(y + h) * a.height / frameHeight) - top;
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > frameWidth || y + h > frameHeight)
            return usage();
    }
    std::vector<std::uint8_t> part(std::size_t(cropWidth) * std::size_t(cropHeight) * 3);
    for (int row = 0; row < cropHeight; ++row)
        std::copy_n(screen.begin() + std::ptrdiff_t(top + row) * pitch + std::ptrdiff_t(left) * 3,
                    std::size_t(cropWidth) * 3, part.begin() + std::ptrdiff_t(row) * cropWidth * 3);
    std::string reason;
    if (!writePngRgb(argv[2], part.data(), cropWidth, cropHeight, &reason)) {
        std::fprintf(stderr, "scale_picture: cannot write %s: %s\n", argv[2], reason.c_str());
        return 1;
    }
    return 0;
}
