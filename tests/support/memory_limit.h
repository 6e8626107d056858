#pragma once
#include <cstddef>

// Whether a cap on the address space holds here: not under AddressSanitizer, whose shadow
// memory needs terabytes of it, nor under an emulator, whose own reserve the guest draws on,
// nor on Windows.
bool canLimitAddressSpace();
// Caps this process's address space at its current size plus extraBytes, so any larger
// allocation fails, unless what the process freed before still holds it. Use only in a child
// process (a death test).
void limitAddressSpace(std::size_t extraBytes);
