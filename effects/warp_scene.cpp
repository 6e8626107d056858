#include "effects/warp_scene.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "assets/tga.h"
#include "core/rounding.h"

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#include <immintrin.h>
#define BRINKHOEF_WARP_SIMD 1
#endif

Pixel* warpTexture;
WarpPoint warpGrid[warpGridSize][warpGridSize];

namespace {

constexpr int windowSize = 256;
constexpr int textureSize = 256;
constexpr int cellSize = 8;
constexpr int cellCount = 32;

// The wobble's phase step from one grid line to the next, fixed to the bit.
constexpr double wobbleStep = std::bit_cast<float>(0x3E4232C8u);  // 0.18964684
constexpr double gridStep = 7.96875;                               // 255 / 32
constexpr double gridStart = -127.0;
constexpr double wobbleAmplitude = 15.0;
constexpr double driftAmplitude = 64.0;

// One colour byte of the feedback blend: a quarter texel, three quarters old picture.
Pixel blendByte(Pixel texel, Pixel old, int shift)
{
    const Pixel t = (texel >> shift) & 0xFF;
    const Pixel o = (old >> shift) & 0xFF;
    return ((t + 3 * o) >> 2) << shift;
}

#ifdef BRINKHOEF_WARP_SIMD
// Byte-wise floor((a + b) / 2), with no carry between bytes.
__attribute__((target("avx2"))) __m256i averageDown(__m256i a, __m256i b)
{
    const __m256i halfMask = _mm256_set1_epi8(0x7F);
    return _mm256_add_epi8(_mm256_and_si256(a, b),
                           _mm256_and_si256(_mm256_srli_epi32(_mm256_xor_si256(a, b), 1), halfMask));
}

// wl * left + wr * right for four pixels, rounded to the nearest integers (ties to even).
__attribute__((target("avx2"))) __m128i lerpToInt(__m256d wl, __m256d left, __m256d wr, __m256d right)
{
    return _mm256_cvtpd_epi32(_mm256_add_pd(_mm256_mul_pd(wl, left), _mm256_mul_pd(wr, right)));
}

// A row of the cell at a time: the same double-precision sums as the reference, four
// pixels per register; the texels are gathered, and (t + 3o) >> 2 is formed as two
// rounding-down averages, avg(avg(t, o), o), which is the same for every byte value.
__attribute__((target("avx2"))) void drawWarpCellAvx2(Pixel* pixels, int x, int y, const CellCorners& k)
{
    const __m256d leftWeightLo = _mm256_setr_pd(1.0, 0.875, 0.75, 0.625);
    const __m256d rightWeightLo = _mm256_setr_pd(0.0, 0.125, 0.25, 0.375);
    const __m256d leftWeightHi = _mm256_setr_pd(0.5, 0.375, 0.25, 0.125);
    const __m256d rightWeightHi = _mm256_setr_pd(0.5, 0.625, 0.75, 0.875);
    const __m256i lowByte = _mm256_set1_epi32(0xFF);
    const __m256i colourBytes = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i fourthByte = _mm256_set1_epi32(int(0xFF000000u));
    const int* texels = reinterpret_cast<const int*>(warpTexture);

    for (int r = 0; r < cellSize; ++r) {
        const double fy = r / 8.0;
        const double gy = 1.0 - fy;
        const __m256d uLeft = _mm256_set1_pd(gy * k.uTL + fy * k.uBL);
        const __m256d uRight = _mm256_set1_pd(gy * k.uTR + fy * k.uBR);
        const __m256d vLeft = _mm256_set1_pd(gy * k.vTL + fy * k.vBL);
        const __m256d vRight = _mm256_set1_pd(gy * k.vTR + fy * k.vBR);
        const __m256i u = _mm256_setr_m128i(lerpToInt(leftWeightLo, uLeft, rightWeightLo, uRight),
                                            lerpToInt(leftWeightHi, uLeft, rightWeightHi, uRight));
        const __m256i v = _mm256_setr_m128i(lerpToInt(leftWeightLo, vLeft, rightWeightLo, vRight),
                                            lerpToInt(leftWeightHi, vLeft, rightWeightHi, vRight));
        const __m256i index = _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(v, lowByte), 8),
                                              _mm256_and_si256(u, lowByte));
        const __m256i texel = _mm256_i32gather_epi32(texels, index, 4);

        __m256i* at = reinterpret_cast<__m256i*>(pixels + (y + r) * windowSize + x);
        const __m256i old = _mm256_loadu_si256(at);
        const __m256i blended = averageDown(averageDown(texel, old), old);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_and_si256(blended, colourBytes),
                                                _mm256_and_si256(old, fourthByte)));
    }
}
#endif

using CellDraw = void (*)(Pixel*, int, int, const CellCorners&);

CellDraw chooseCellDraw()
{
#ifdef BRINKHOEF_WARP_SIMD
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return drawWarpCellAvx2;
#endif
    return drawWarpCellReference;
}

}  // namespace

void computeWarpGrid(float t)
{
    const double time = t;
    const double zoom = 0.9f + 0.45f * std::sin(double(3.13f) * time);
    const double cosAngle = std::cos(2.0 * time);
    const double sinAngle = std::sin(2.0 * time);
    const double driftX = driftAmplitude * std::sin(double(-1.03f) * time);
    const double driftY = driftAmplitude * std::cos(double(0.91f) * time);
    const double phase = 4.0 * time;

    // y is shifted by a cosine of the column: the same 33 values on every grid row.
    double columnWobble[warpGridSize];
    for (int i = 0; i < warpGridSize; ++i)
        columnWobble[i] = wobbleAmplitude * std::cos(phase + wobbleStep * i);

    for (int j = 0; j < warpGridSize; ++j) {
        const double rowWobble = wobbleAmplitude * std::sin(phase + wobbleStep * j);
        const double y0 = gridStart + gridStep * j;
        for (int i = 0; i < warpGridSize; ++i) {
            const float p = float(gridStart + gridStep * i + rowWobble);
            const float q = float(y0 + columnWobble[i]);
            WarpPoint& point = warpGrid[i][j];
            point.u = float(zoom * (double(p) * cosAngle - double(q) * sinAngle + driftX) + 128.0);
            point.v = float(zoom * (double(p) * sinAngle + double(q) * cosAngle + driftY) + 128.0);
        }
    }
}

void drawWarpCellReference(Pixel* pixels, int x, int y, const CellCorners& k)
{
    for (int r = 0; r < cellSize; ++r) {
        const double fy = r / 8.0;
        for (int c = 0; c < cellSize; ++c) {
            const double fx = c / 8.0;
            const double u = (1 - fx) * ((1 - fy) * k.uTL + fy * k.uBL) + fx * ((1 - fy) * k.uTR + fy * k.uBR);
            const double v = (1 - fx) * ((1 - fy) * k.vTL + fy * k.vBL) + fx * ((1 - fy) * k.vTR + fy * k.vBR);
            // Two's complement low bits: -1 wraps to 255, 256 to 0.
            const Pixel texel = warpTexture[(roundToInt(v) & 0xFF) * textureSize + (roundToInt(u) & 0xFF)];
            Pixel& out = pixels[(y + r) * windowSize + x + c];
            out = (out & 0xFF000000u) | blendByte(texel, out, 16) | blendByte(texel, out, 8) |
                  blendByte(texel, out, 0);
        }
    }
}

void drawWarpCell(Pixel* pixels, int x, int y, const CellCorners& corners)
{
    static const CellDraw draw = chooseCellDraw();
    draw(pixels, x, y, corners);
}

void drawWarpCells(Pixel* pixels)
{
    for (int j = 0; j < cellCount; ++j) {
        for (int i = 0; i < cellCount; ++i) {
            const CellCorners corners = {
                warpGrid[i][j].u,     warpGrid[i][j].v,     warpGrid[i + 1][j].u,     warpGrid[i + 1][j].v,
                warpGrid[i][j + 1].u, warpGrid[i][j + 1].v, warpGrid[i + 1][j + 1].u, warpGrid[i + 1][j + 1].v,
            };
            drawWarpCell(pixels, cellSize * i, cellSize * j, corners);
        }
    }
}

void WarpScene::init()
{
    int width = 0, height = 0;
    warpTexture = loadTga("./data/texture.tga", &width, &height);
    if (warpTexture && (width != textureSize || height != textureSize)) {
        // Every render samples all 256x256 texels: another size would be read out of bounds.
        delete[] warpTexture;
        warpTexture = nullptr;
    }
}

void WarpScene::update(float timeSeconds)
{
    computeWarpGrid(timeSeconds * 0.25f);
}

void WarpScene::render(Pixel* effectWindow)
{
    if (warpTexture)
        drawWarpCells(effectWindow);
}
