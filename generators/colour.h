#pragma once
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/pixel.h"
#include "base/rounding.h"

// Linear colour for the picture generators, 0..1 a channel.
struct Colour {
    double r = 0.0, g = 0.0, b = 0.0;
};

inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour operator*(Colour a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Colour mix(Colour a, Colour b, double t) { return a * (1.0 - t) + b * t; }

inline Colour hexColour(unsigned rgb)
{
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

// A smooth cyclic palette: each channel a cosine of t with its own phase.
inline Colour cosinePalette(double t, Colour phase)
{
    auto channel = [t](double p) { return 0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * (t + p)); };
    return {channel(phase.r), channel(phase.g), channel(phase.b)};
}

inline double luma(Colour c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

inline Pixel toPixel(Colour c)
{
    auto channel = [](double v) { return static_cast<Pixel>(std::clamp(roundToInt(v * 255.0), 0, 255)); };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}
