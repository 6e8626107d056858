/*
 * Chooses the CPU level vector code may use. It detects what the processor offers, then lowers
 * that to a level named in BRINKHOEF_CPU, and caches the result at the first call.
 */
#include "base/cpu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by the CpuLevel value, so the order must follow the enum.
constexpr const char* levelNames[] = {"plain", "sse2", "ssse3"};
constexpr CpuLevel highestLevel = CpuLevel::ssse3;

// Levels earlier builds had, above every one there is now.
constexpr const char* retiredNames[] = {"avx2", "avx512"};

}  // namespace

const char* cpuLevelName(CpuLevel level)
{
    return levelNames[int(level)];
}

CpuLevel detectedCpuLevel()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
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
    for (int level = 0; level <= int(highestLevel); ++level)
        if (std::strcmp(setting, levelNames[level]) == 0)
            return CpuLevel(level) < detected ? CpuLevel(level) : detected;
    // Retired names stood above every current level, so the cap they ask for leaves the detected
    // level unchanged.
    for (const char* retired : retiredNames)
        if (std::strcmp(setting, retired) == 0) {
            std::fprintf(stderr, "brinkhoef: BRINKHOEF_CPU=%s is a level this build no longer has; using %s\n",
                         setting, cpuLevelName(detected));
            return detected;
        }
    std::fprintf(stderr, "brinkhoef: BRINKHOEF_CPU=%s is none of plain, sse2, ssse3; ignored\n", setting);
    return detected;
}

CpuLevel cpuLevel()
{
    // A function-local static, so the environment is read and any message printed once; later
    // changes to the variable have no effect.
    static const CpuLevel level = cappedCpuLevel(detectedCpuLevel(), std::getenv("BRINKHOEF_CPU"));
    return level;
}
