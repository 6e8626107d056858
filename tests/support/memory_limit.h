#pragma once
#include <cstddef>

// Whether this build can cap the address space (not under AddressSanitizer, whose shadow
// memory needs terabytes of it).
bool canLimitAddressSpace();
// Caps this process's address space at its current size plus extraBytes, so any larger
// allocation fails, unless what the process freed before still holds it. Use only in a child
// process (a death test).
void limitAddressSpace(std::size_t extraBytes);
