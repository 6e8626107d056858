// Makes the background picture of the band: make_background OUT.tga
// 640 x 320, 24-bit, stored bottom to top. A party at night: a nebula sky with stars, a
// gilded frame around the effect window (columns 10..265, rows 32..287), balloons beside
// it, bunting along the top and confetti below. The right half, where the pages are typed
// in white, stays dark: a dimmed panel with only faint stars.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "assets/tga_writer.h"
#include "generators/colour.h"
#include "generators/noise.h"

namespace {

constexpr int width = 640;
constexpr int height = 320;

// The effect window, inclusive.
constexpr int windowLeft = 10, windowRight = 265, windowTop = 32, windowBottom = 287;

struct Canvas {
    std::vector<Colour> pixels = std::vector<Colour>(width * height);

    Colour& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }

    void blend(int x, int y, Colour c, double alpha)
    {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0.0)
            return;
        Colour& p = at(x, y);
        p = mix(p, c, std::min(alpha, 1.0));
    }

    void add(int x, int y, Colour c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        at(x, y) = at(x, y) + c;
    }
};

// Share of a pixel covered by a shape whose signed distance (negative inside) is d.
double coverage(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

// How much of its brightness decoration keeps at column x: full on the left, a third over
// the text, with a soft change between.
double textDimming(double x) { return 1.0 - 0.67 * smoothstep(300.0, 340.0, x); }

double roundedBoxDistance(double px, double py, double left, double top, double right, double bottom,
                          double radius)
{
    const double cx = 0.5 * (left + right), cy = 0.5 * (top + bottom);
    const double qx = std::abs(px - cx) - (0.5 * (right - left) - radius);
    const double qy = std::abs(py - cy) - (0.5 * (bottom - top) - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

void sky(Canvas& canvas)
{
    const Colour top = hexColour(0x0B0722), bottom = hexColour(0x1E0A33);
    const Colour nebulaA = hexColour(0x5A1E7A), nebulaB = hexColour(0x123C6E);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = x / 640.0, v = y / 640.0;
            const double cloud = std::max(0.0, fractalNoise(u, v, 4, 5, 0.55, 301));
            const double tint = 0.5 + 0.5 * fractalNoise(u, v, 3, 3, 0.5, 302);
            Colour c = mix(top, bottom, y / (height - 1.0));
            c = c + mix(nebulaA, nebulaB, tint) * (cloud * 0.55 * textDimming(x));
            canvas.at(x, y) = c;
        }
}

void stars(Canvas& canvas)
{
    constexpr int cell = 7;
    for (int cy = 0; cy < height / cell + 1; ++cy)
        for (int cx = 0; cx < width / cell + 1; ++cx) {
            const auto hx = static_cast<std::uint32_t>(cx), hy = static_cast<std::uint32_t>(cy);
            if (unitHash(hx, hy, 401) > 0.3)
                continue;
            const double x = (cx + unitHash(hx, hy, 402)) * cell;
            const double y = (cy + unitHash(hx, hy, 403)) * cell;
            const double brightness = std::pow(unitHash(hx, hy, 404), 3.0) * textDimming(x);
            const Colour colour = mix(hexColour(0xBFD4FF), hexColour(0xFFE9C4), unitHash(hx, hy, 405));
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            canvas.add(ix, iy, colour * (0.2 + 0.8 * brightness));
            if (brightness > 0.45) {  // the brightest get a small cross of light
                const Colour glint = colour * (0.35 * brightness);
                for (int k = 1; k <= 3; ++k) {
                    const Colour fading = glint * (1.0 / k);
                    canvas.add(ix + k, iy, fading);
                    canvas.add(ix - k, iy, fading);
                    canvas.add(ix, iy + k, fading);
                    canvas.add(ix, iy - k, fading);
                }
            }
        }
}

// A darker panel behind the text with a faint rim, so the page reads as a screen of its own.
void textPanel(Canvas& canvas)
{
    const Colour rim = hexColour(0x6A4A9A);
    for (int y = 0; y < height; ++y)
        for (int x = 296; x < width; ++x) {
            const double d = roundedBoxDistance(x + 0.5, y + 0.5, 312, 20, 636, 306, 10);
            if (d < 0.0)
                canvas.at(x, y) = canvas.at(x, y) * 0.55;
            canvas.blend(x, y, rim, 0.35 * coverage(std::abs(d) - 0.5));
        }
}

// A gilded frame around the effect window, with a coloured glow outside it.
void windowFrame(Canvas& canvas)
{
    const double left = windowLeft - 7, top = windowTop - 7, right = windowRight + 8, bottom = windowBottom + 8;
    const double inLeft = windowLeft - 1, inTop = windowTop - 1, inRight = windowRight + 2, inBottom = windowBottom + 2;
    const Colour gold = hexColour(0xF2C14E), rose = hexColour(0xE0457B), glowColour = hexColour(0xC23CFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 300; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double outer = roundedBoxDistance(px, py, left, top, right, bottom, 6.0);
            const double inner = roundedBoxDistance(px, py, inLeft, inTop, inRight, inBottom, 1.0);
            if (outer > 0.0) {
                canvas.blend(x, y, glowColour, 0.45 * std::exp(-outer / 5.0));
                continue;
            }
            const double frame = coverage(-inner);  // inside the outer edge, outside the window
            if (frame <= 0.0)
                continue;
            // Colour runs round the frame; a bevel lights the outer half from the top left.
            const double around = std::atan2(py - 160.0, px - 138.0) / (2.0 * std::numbers::pi);
            Colour c = mix(gold, rose, 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * (around * 2.0)));
            const double across = std::clamp(-outer / std::max(1.0, -outer + inner), 0.0, 1.0);
            const double bevel = across < 0.5 ? 1.25 - 0.5 * across : 0.55 + 0.3 * (1.0 - across);
            const double lightSide = (px + py < 300.0) ? 1.1 : 0.85;
            canvas.blend(x, y, c * (bevel * lightSide), frame * coverage(outer));
        }
}

struct Balloon {
    double x, y;        // centre
    unsigned colour;
    double sway;        // the string's sideways swing
};

void balloons(Canvas& canvas)
{
    const std::array<Balloon, 4> list = {{
        {297, 58, 0xE8344E, 4.0},
        {289, 132, 0xF5B82E, -3.0},
        {301, 205, 0x33C3E8, 3.5},
        {290, 270, 0x7BDA4A, -2.5},
    }};
    const double rx = 12.5, ry = 15.5;
    for (const Balloon& b : list) {
        const Colour base = hexColour(b.colour);
        // The string first, so the balloon covers its top.
        for (int step = 0; step < 120; ++step) {
            const double t0 = step / 120.0, t1 = (step + 1) / 120.0;
            const double ax = b.x + b.sway * std::sin(t0 * 5.0), ay = b.y + ry + t0 * 42.0;
            const double bx = b.x + b.sway * std::sin(t1 * 5.0), by = b.y + ry + t1 * 42.0;
            for (int y = static_cast<int>(ay) - 1; y <= static_cast<int>(by) + 1; ++y)
                for (int x = static_cast<int>(std::min(ax, bx)) - 2; x <= static_cast<int>(std::max(ax, bx)) + 2; ++x)
                    canvas.blend(x, y, hexColour(0xB9B2C8) * 0.6,
                                 0.5 * coverage(segmentDistance(x + 0.5, y + 0.5, ax, ay, bx, by) - 0.4));
        }
        for (int y = static_cast<int>(b.y - ry - 2); y <= static_cast<int>(b.y + ry + 4); ++y)
            for (int x = static_cast<int>(b.x - rx - 2); x <= static_cast<int>(b.x + rx + 2); ++x) {
                const double dx = (x + 0.5 - b.x) / rx, dy = (y + 0.5 - b.y) / ry;
                // A little pinched toward the knot at the bottom.
                const double pinch = dy > 0.0 ? 1.0 + 0.25 * dy * dy : 1.0;
                const double d = (std::hypot(dx * pinch, dy) - 1.0) * std::min(rx, ry);
                const double shade = std::clamp(0.55 + 0.45 * (-0.6 * dx - 0.7 * dy + 0.4), 0.35, 1.0);
                Colour c = base * shade;
                const double highlight = std::exp(-(std::pow(dx + 0.38, 2) + std::pow(dy + 0.45, 2)) / 0.03);
                c = mix(c, hexColour(0xFFFFFF), 0.8 * highlight);
                canvas.blend(x, y, c, coverage(d) * textDimming(x));
            }
        // The knot.
        for (int y = static_cast<int>(b.y + ry - 1); y <= static_cast<int>(b.y + ry + 3); ++y)
            for (int x = static_cast<int>(b.x - 3); x <= static_cast<int>(b.x + 3); ++x) {
                const double d = std::hypot(x + 0.5 - b.x, (y + 0.5 - b.y - ry - 1.0) * 1.4) - 2.0;
                canvas.blend(x, y, base * 0.7, coverage(d));
            }
    }
}

// Pennants hanging from two sagging strings across the top.
void bunting(Canvas& canvas)
{
    const std::array<unsigned, 5> colours = {0xE8344E, 0xF5B82E, 0x33C3E8, 0x7BDA4A, 0xB45AF2};
    // One swag per half; the right one shallower, so that its pennants end above the text.
    auto stringY = [](double x) {
        const double t = std::fmod(x, 320.0) / 320.0;
        return 3.0 + (x < 320.0 ? 14.0 : 4.0) * 4.0 * t * (1.0 - t);
    };
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = std::abs(y + 0.5 - stringY(x + 0.5)) - 0.5;
            canvas.blend(x, y, hexColour(0xD8D0E8) * textDimming(x), 0.7 * coverage(d));
        }
    int index = 0;
    for (double cx = 9.0; cx < width; cx += 22.0, ++index) {
        if (std::abs(std::fmod(cx, 320.0)) < 6.0)
            continue;  // no pennant at the nails
        const double ax = cx - 7.0, ay = stringY(ax), bx = cx + 7.0, by = stringY(bx);
        const double tipX = cx, tipY = 0.5 * (ay + by) + (cx < 320.0 ? 13.0 : 10.0);
        const Colour c = hexColour(colours[static_cast<std::size_t>(index) % colours.size()]) * textDimming(cx);
        for (int y = static_cast<int>(std::min(ay, by)) - 1; y <= static_cast<int>(tipY) + 1; ++y)
            for (int x = static_cast<int>(ax) - 1; x <= static_cast<int>(bx) + 1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // Signed distances to the three edges of the pennant (a convex shape: the
                // largest of them is the distance to the shape, near enough at its edges).
                auto edge = [&](double x0, double y0, double x1, double y1) {
                    const double nx = y1 - y0, ny = x0 - x1;
                    return ((px - x0) * nx + (py - y0) * ny) / std::hypot(nx, ny);
                };
                const double d = std::max({edge(ax, ay, bx, by), edge(bx, by, tipX, tipY), edge(tipX, tipY, ax, ay)});
                const double shade = 0.8 + 0.2 * (1.0 - (py - ay) / 13.0);
                canvas.blend(x, y, c * shade, coverage(d));
            }
    }
}

// Scattered paper confetti: small rotated strips, most of them below the window.
void confetti(Canvas& canvas)
{
    const std::array<unsigned, 6> colours = {0xFF4F6E, 0xFFD23F, 0x3FD0FF, 0x8CFF5A, 0xC77DFF, 0xFF9A3C};
    for (std::uint32_t i = 0; i < 160; ++i) {
        double x = unitHash(i, 0, 501) * 300.0;
        double y = unitHash(i, 1, 501);
        y = i % 3 == 0 ? y * 320.0 : 296.0 + y * 22.0;  // a third anywhere, the rest on the floor
        const bool overWindow = x > windowLeft - 10 && x < windowRight + 10 && y > windowTop - 10 && y < windowBottom + 10;
        if (overWindow)
            continue;
        const double angle = unitHash(i, 2, 501) * std::numbers::pi;
        const double c = std::cos(angle), s = std::sin(angle);
        const Colour colour = hexColour(colours[i % colours.size()]) * (0.6 + 0.4 * unitHash(i, 3, 501));
        for (int py = static_cast<int>(y) - 5; py <= static_cast<int>(y) + 5; ++py)
            for (int px = static_cast<int>(x) - 5; px <= static_cast<int>(x) + 5; ++px) {
                const double dx = px + 0.5 - x, dy = py + 0.5 - y;
                const double along = std::abs(dx * c + dy * s) - 3.0, across = std::abs(-dx * s + dy * c) - 1.2;
                const double d = std::max(along, across);
                canvas.blend(px, py, colour * textDimming(px), coverage(d));
            }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_background OUT.tga\n");
        return 2;
    }
    Canvas canvas;
    sky(canvas);
    stars(canvas);
    textPanel(canvas);
    windowFrame(canvas);
    bunting(canvas);
    confetti(canvas);
    balloons(canvas);
    std::vector<Pixel> pixels(canvas.pixels.size());
    std::transform(canvas.pixels.begin(), canvas.pixels.end(), pixels.begin(), toPixel);
    if (!writeTga(argv[1], pixels.data(), width, height)) {
        std::fprintf(stderr, "make_background: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
