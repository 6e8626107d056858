// The CPU level: what BRINKHOEF_CPU makes of the processor's, and which table row that picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "base/cpu.h"
#ifdef BRINKHOEF_PROGRAM
#include "tests/support/subprocess.h"
#endif

namespace {

using L = CpuLevel;

TEST(Cpu, TheSettingOnlyEverLowersTheLevel)
{
    struct Case {
        L detected;
        const char* setting;
        L expected;
        bool complains;
    };
    const Case cases[] = {
        {L::avx512, nullptr, L::avx512, false},  {L::avx2, "", L::avx2, false},
        {L::avx512, "plain", L::plain, false},   {L::avx512, "sse2", L::sse2, false},
        {L::avx512, "ssse3", L::ssse3, false},   {L::avx512, "avx2", L::avx2, false},
        {L::avx512, "avx512", L::avx512, false}, {L::avx2, "avx512", L::avx2, false},
        {L::sse2, "avx2", L::sse2, false},       {L::plain, "sse2", L::plain, false},
        {L::avx2, "AVX2", L::avx2, true},        {L::avx2, "avx", L::avx2, true},
        {L::avx512, "avx2 ", L::avx512, true},   {L::avx512, "sse4", L::avx512, true},
        {L::ssse3, "0", L::ssse3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        testing::internal::CaptureStderr();
        EXPECT_EQ(cappedCpuLevel(c.detected, c.setting), c.expected);
        const std::string err = testing::internal::GetCapturedStderr();
#ifdef __EMSCRIPTEN__
        continue;  // emscripten writes stderr past the descriptor GoogleTest captures
#endif
        if (c.complains) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(err.rfind(std::string("brinkhoef: BRINKHOEF_CPU=") + c.setting, 0), 0u) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST(Cpu, NamesAreThoseTheSettingTakes)
{
    for (L level : {L::plain, L::sse2, L::ssse3, L::avx2, L::avx512}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(cappedCpuLevel(L::avx512, cpuLevelName(level)), level);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

struct Row {
    CpuLevel level;
    int id;
};

TEST(Cpu, PicksTheHighestRowTheLevelAllows)
{
    // Tables with gaps: a level between two rows takes the lower one.
    const Row plainOnly[] = {{L::plain, 0}};
    const Row gaps[] = {{L::plain, 0}, {L::ssse3, 1}, {L::avx512, 2}};
    struct Case {
        std::span<const Row> rows;
        L level;
        int expected;
    };
    const Case cases[] = {
        {plainOnly, L::plain, 0}, {plainOnly, L::avx512, 0}, {gaps, L::plain, 0}, {gaps, L::sse2, 0},
        {gaps, L::ssse3, 1},      {gaps, L::avx2, 1},        {gaps, L::avx512, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pickVariant(c.rows, c.level).id, c.expected) << cpuLevelName(c.level);
}

#ifdef BRINKHOEF_PROGRAM  // where there is a program to run
TEST(Cpu, TheProgramSaysOnceThatItIgnoresAnUnknownSetting)
{
    TempDir dir;
    const ProcessResult r = runProcess({BRINKHOEF_PROGRAM, "--record", dir.path, "--frames", "2"}, BRINKHOEF_BINARY_DIR,
                                       {"BRINKHOEF_CPU=fastest"}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Other lines may come (a missing font, the sanitizer's report): one is about the setting.
    std::istringstream lines(r.err);
    int aboutTheSetting = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("BRINKHOEF_CPU") != std::string::npos) {
            ++aboutTheSetting;
            EXPECT_EQ(line.rfind("brinkhoef: BRINKHOEF_CPU=fastest ", 0), 0u) << line;
        }
    EXPECT_EQ(aboutTheSetting, 1) << r.err;
}
#endif

}  // namespace
