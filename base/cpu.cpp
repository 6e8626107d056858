#include "base/cpu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* levelNames[] = {"plain", "sse2", "ssse3", "avx2", "avx512"};

}  // namespace

const char* cpuLevelName(CpuLevel level)
{
    return levelNames[int(level)];
}

CpuLevel detectedCpuLevel()
{
#if defined(__x86_64__)
    // The compiler's checks include whether the system saves the wide registers (XCR0), so
    // a processor with AVX under a system that does not enable it reports no AVX here.
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                      __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
                        __builtin_cpu_supports("avx512vl");
    if (avx512)
        return CpuLevel::avx512;
    if (avx2)
        return CpuLevel::avx2;
    if (__builtin_cpu_supports("ssse3"))
        return CpuLevel::ssse3;
    return CpuLevel::sse2;
#elif defined(__wasm_simd128__) && defined(__SSSE3__)
    return CpuLevel::ssse3;
#else
    return CpuLevel::plain;
#endif
}

CpuLevel cappedCpuLevel(CpuLevel detected, const char* setting)
{
    if (!setting || !*setting)
        return detected;
    for (int level = 0; level <= int(CpuLevel::avx512); ++level)
        if (std::strcmp(setting, levelNames[level]) == 0)
            return CpuLevel(level) < detected ? CpuLevel(level) : detected;
    std::fprintf(stderr, "brinkhoef: BRINKHOEF_CPU=%s is none of plain, sse2, ssse3, avx2, avx512; ignored\n",
                 setting);
    return detected;
}

CpuLevel cpuLevel()
{
    static const CpuLevel level = cappedCpuLevel(detectedCpuLevel(), std::getenv("BRINKHOEF_CPU"));
    return level;
}
