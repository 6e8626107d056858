#pragma once
#include <cstdint>

// The x86 conversion instruction where there is one; elsewhere the C library's, which
// WebAssembly compiles to one instruction too (its form of the SSE2 intrinsic is a call).
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define BRINKHOEF_X86_ROUNDING 1
#include <emmintrin.h>
#else
#include <cmath>
#endif

// Every float-to-integer conversion in the demo goes through here: nearest, ties to even,
// never a truncating cast. A value outside the int range (or NaN) gives INT32_MIN, the
// processor's "integer indefinite", instead of undefined behaviour.
inline std::int32_t roundToInt(double v)
{
#if defined(BRINKHOEF_X86_ROUNDING)
    return _mm_cvtsd_si32(_mm_set_sd(v));  // uses MXCSR rounding, which we never change
#else
    // The bounds are on v before rounding: -2^31 - 0.5 rounds to -2^31 (even), 2^31 - 0.5 to
    // 2^31, which no longer fits.
    if (!(v >= -2147483648.5 && v < 2147483647.5))
        return INT32_MIN;
    return static_cast<std::int32_t>(std::nearbyint(v));
#endif
}
