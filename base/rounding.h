#pragma once
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include <cmath>
#endif

// Every float-to-integer conversion in the demo goes through here: nearest, ties to even,
// never a truncating cast. A value outside the int range (or NaN) gives INT32_MIN, the
// processor's "integer indefinite", instead of undefined behaviour.
inline std::int32_t roundToInt(double v)
{
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));  // uses MXCSR rounding, which we never change
#else
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(std::nearbyint(v));
#endif
}
