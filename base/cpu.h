#pragma once
#include <span>

// What the processor offers, as one level; each includes every level below it.
//   plain   any processor: only the portable code runs
//   sse2    x86-64 itself
//   ssse3   and SSE3, SSSE3
// Vector code is 128 bits wide: a variant uses only what its level guarantees, and the
// ssse3 ones are compiled for BRINKHOEF_TARGET_SSSE3 below, never for more.
enum class CpuLevel { plain, sse2, ssse3 };

// The level variants are picked by: the processor's, lowered to the one the environment
// variable BRINKHOEF_CPU names (plain, sse2, ssse3) when that is lower. Read once, at the
// first call; an unknown name gets one line on stderr and is ignored.
CpuLevel cpuLevel();

// The processor's level with no cap, and the level a BRINKHOEF_CPU setting leaves of it
// (setting null or empty: unchanged; unknown: unchanged, after one line on stderr; avx2 or
// avx512, levels of earlier builds: the highest level there is, which is also unchanged,
// after one line on stderr).
CpuLevel detectedCpuLevel();
CpuLevel cappedCpuLevel(CpuLevel detected, const char* setting);

// "plain", "sse2", ... as BRINKHOEF_CPU spells them.
const char* cpuLevelName(CpuLevel level);

// Whether code of this level may run here.
inline bool cpuRuns(CpuLevel level)
{
    return level <= cpuLevel();
}

// The row of a module's variant table to use: the last whose level is at most level. The
// rows go up by level and the first is the plain one, which runs everywhere.
template <class Row>
const Row& pickVariant(std::span<const Row> rows, CpuLevel level = cpuLevel())
{
    const Row* best = &rows.front();
    for (const Row& row : rows)
        if (row.level <= level)
            best = &row;
    return *best;
}

// Whether this target compiles the 128-bit variants (the *_simd128 files and the rows of
// level sse2 and ssse3), written with SSE2 and SSSE3 intrinsics. x86-64 compiles them all
// and picks at run time. WebAssembly with SIMD compiles them from the same intrinsics, which
// emscripten turns into WebAssembly SIMD (-msimd128 -msse2 -mssse3): every engine that runs
// the module runs them, so there they need no target set and the level is ssse3. Elsewhere
// (aarch64 for now) only the plain code is built.
#if defined(__x86_64__)
#define BRINKHOEF_SIMD128 1
#define BRINKHOEF_TARGET_SSSE3 __attribute__((target("ssse3")))
#elif defined(__wasm_simd128__) && defined(__SSSE3__)
#define BRINKHOEF_SIMD128 1
#define BRINKHOEF_TARGET_SSSE3
#endif
