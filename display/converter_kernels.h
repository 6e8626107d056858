#pragma once
#include <span>

#include "display/converters.h"

// The vector versions of the converters. Each public convert* runs the last entry for its
// format that the processor supports (the table goes from narrow to wide instructions), or
// the plain version when there is none; tests and benchmarks reach every entry here.
struct ConverterKernel {
    const char* format;        // a name of pixelFormats
    const char* instructions;  // "sse2", "ssse3", "avx2"
    PixelConverter convert;
    bool (*supported)();       // whether this processor can run it
};

std::span<const ConverterKernel> converterKernels();
