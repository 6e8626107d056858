#pragma once
#include <cstdint>

// Stable sort of count keys by their low 16 bits (two byte-wide counting passes); bits
// 16..31 travel with their key. The sorted keys end up in scratch; keys is left holding the
// order by the low byte alone. count 0 leaves both untouched.
void sortDepthKeys(std::uint32_t* keys, std::uint32_t* scratch, std::uint32_t count);
