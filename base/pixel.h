#pragma once
#include <cstdint>

// One pixel of every frame we draw: in memory the bytes blue, green, red and a fourth byte,
// as a word 0x00RRGGBB. Colour constants are written as 0xRRGGBB.
using Pixel = std::uint32_t;
