#pragma once
#include <cstdint>
#include <vector>

// Writes bytes to path, complete or not at all: they go to a file beside it, renamed into
// place once written. False on any failure, with nothing left under path.
bool writeBytes(const char* path, const std::vector<std::uint8_t>& bytes);
