#pragma once
#include <cstdint>
#include <vector>

// Writes bytes to path, complete or not at all: they go to a file beside it, renamed into
// place once written. False on any failure, with nothing left under path.
bool writeBytes(const char* path, const std::vector<std::uint8_t>& bytes);

// Appends the low 16 bits of v, little-endian, as every field of our file formats is stored.
void appendU16(std::vector<std::uint8_t>& out, unsigned v);
