#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

// Noise for the picture generators. Every function repeats after `period` lattice cells
// in both directions, so a picture sampled over exactly one period tiles seamlessly.
// Coordinates are in lattice cells.

// A well-mixed 32-bit hash of a lattice point and a seed (the lowbias32 finaliser).
inline std::uint32_t hash32(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// A value in [0, 1) from a hash.
inline double unitHash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    return (hash32(x, y, seed) >> 8) * (1.0 / 16777216.0);
}

inline int wrapCell(int i, int period) { return ((i % period) + period) % period; }

// Gradient noise in about [-1, 1].
inline double periodicNoise(double x, double y, int period, std::uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double dx = x - fx, dy = y - fy;
    auto corner = [&](int cx, int cy) {
        const double angle = 2.0 * std::numbers::pi *
                             unitHash(static_cast<std::uint32_t>(wrapCell(ix + cx, period)),
                                      static_cast<std::uint32_t>(wrapCell(iy + cy, period)), seed);
        return std::cos(angle) * (dx - cx) + std::sin(angle) * (dy - cy);
    };
    auto fade = [](double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); };
    const double u = fade(dx), v = fade(dy);
    const double top = corner(0, 0) + u * (corner(1, 0) - corner(0, 0));
    const double bottom = corner(0, 1) + u * (corner(1, 1) - corner(0, 1));
    return 1.4 * (top + v * (bottom - top));
}

// Octaves of periodicNoise, each twice the frequency and `gain` times the amplitude of the
// one before, starting at `period` cells over the unit square: (u, v) in [0, 1).
inline double fractalNoise(double u, double v, int period, int octaves, double gain, std::uint32_t seed)
{
    double sum = 0.0, amplitude = 1.0, norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * periodicNoise(u * period, v * period, period, seed + static_cast<std::uint32_t>(o));
        norm += amplitude;
        amplitude *= gain;
        period *= 2;
    }
    return sum / norm;
}

struct CellDistances {
    double nearest;  // to the closest feature point, in cells
    double second;   // to the next closest
};

// Cellular noise: one random feature point per cell, over (u, v) in [0, 1) with `period`
// cells a side; the distances wrap around the square's edges.
inline CellDistances cellNoise(double u, double v, int period, std::uint32_t seed)
{
    const double x = u * period, y = v * period;
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    CellDistances d{1e9, 1e9};
    for (int cy = -2; cy <= 2; ++cy)
        for (int cx = -2; cx <= 2; ++cx) {
            const auto hx = static_cast<std::uint32_t>(wrapCell(ix + cx, period));
            const auto hy = static_cast<std::uint32_t>(wrapCell(iy + cy, period));
            const double px = ix + cx + unitHash(hx, hy, seed);
            const double py = iy + cy + unitHash(hx, hy, seed + 7919u);
            const double distance = std::hypot(px - x, py - y);
            if (distance < d.nearest) {
                d.second = d.nearest;
                d.nearest = distance;
            } else if (distance < d.second) {
                d.second = distance;
            }
        }
    return d;
}

inline double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
