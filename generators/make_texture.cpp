// Makes the warp scene's texture: make_texture OUT.tga
// 256 x 256, 24-bit: swirling colour bands under a mosaic of cells, with fine grain on
// top. Every layer repeats exactly once over the square, so the scene's wrap-around shows
// no seam, and the three scales keep the picture readable at every zoom of the warp.
#include <cstdio>
#include <numbers>
#include <vector>

#include "assets/tga_writer.h"
#include "generators/colour.h"
#include "generators/noise.h"

namespace {

constexpr int size = 256;

Colour texel(int x, int y)
{
    const double u = (x + 0.5) / size, v = (y + 0.5) / size;
    // A gentle warp of the whole plane turns the cells and bands into flowing shapes.
    const double warpU = u + 0.10 * fractalNoise(u, v, 2, 4, 0.5, 11);
    const double warpV = v + 0.10 * fractalNoise(u, v, 2, 4, 0.5, 23);

    const double twoPi = 2.0 * std::numbers::pi;
    const double plasma = std::sin(twoPi * (2.0 * u + v)) + std::sin(twoPi * (u - 3.0 * v));
    const double hue = 0.9 * fractalNoise(warpU, warpV, 3, 5, 0.55, 5) + 0.12 * plasma;
    Colour colour = cosinePalette(hue, {0.0, 0.28, 0.62});

    const CellDistances cells = cellNoise(warpU, warpV, 8, 99);
    const double border = smoothstep(0.03, 0.22, cells.second - cells.nearest);
    const double glow = 1.0 - smoothstep(0.0, 0.8, cells.nearest);
    const double grain = fractalNoise(u, v, 32, 2, 0.5, 77);
    const double light = (0.25 + 0.75 * border) * (0.8 + 0.35 * glow) * (1.0 + 0.12 * grain);
    return colour * light;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_texture OUT.tga\n");
        return 2;
    }
    std::vector<Pixel> pixels(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<std::size_t>(y * size + x)] = toPixel(texel(x, y));
    if (!writeTga(argv[1], pixels.data(), size, size)) {
        std::fprintf(stderr, "make_texture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
