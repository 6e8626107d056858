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
    // What a complaint ends with: none, a level of earlier builds (replaced by the level used),
    // or a name that is no level at all.
    struct Case {
        L detected;
        const char* setting;
        L expected;
        const char* complaint;
    };
    const Case cases[] = {
        {L::ssse3, nullptr, L::ssse3, nullptr},
        {L::sse2, "", L::sse2, nullptr},
        {L::ssse3, "plain", L::plain, nullptr},
        {L::ssse3, "sse2", L::sse2, nullptr},
        {L::ssse3, "ssse3", L::ssse3, nullptr},
        {L::sse2, "ssse3", L::sse2, nullptr},
        {L::plain, "sse2", L::plain, nullptr},
        // The wide levels are gone: the highest there is, still no more than the processor has.
        {L::ssse3, "avx2", L::ssse3, "no longer has; using ssse3\n"},
        {L::ssse3, "avx512", L::ssse3, "no longer has; using ssse3\n"},
        {L::sse2, "avx512", L::sse2, "no longer has; using sse2\n"},
        {L::plain, "avx2", L::plain, "no longer has; using plain\n"},
        {L::ssse3, "AVX2", L::ssse3, "; ignored\n"},
        {L::ssse3, "avx", L::ssse3, "; ignored\n"},
        {L::sse2, "ssse3 ", L::sse2, "; ignored\n"},
        {L::ssse3, "sse4", L::ssse3, "; ignored\n"},
        {L::ssse3, "0", L::ssse3, "; ignored\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        testing::internal::CaptureStderr();
        EXPECT_EQ(cappedCpuLevel(c.detected, c.setting), c.expected);
        const std::string err = testing::internal::GetCapturedStderr();
#ifdef __EMSCRIPTEN__
        continue;  // emscripten writes stderr past the descriptor GoogleTest captures
#endif
        if (c.complaint) {
            const std::string end = c.complaint;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(err.rfind(std::string("brinkhoef: BRINKHOEF_CPU=") + c.setting + " ", 0), 0u) << err;
            EXPECT_TRUE(err.size() >= end.size() && err.compare(err.size() - end.size(), end.size(), end) == 0)
                << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST(Cpu, NamesAreThoseTheSettingTakes)
{
    for (L level : {L::plain, L::sse2, L::ssse3}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(cappedCpuLevel(L::ssse3, cpuLevelName(level)), level);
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
    const Row gaps[] = {{L::plain, 0}, {L::ssse3, 1}};
    struct Case {
        std::span<const Row> rows;
        L level;
        int expected;
    };
    const Case cases[] = {
        {plainOnly, L::plain, 0}, {plainOnly, L::ssse3, 0}, {gaps, L::plain, 0},
        {gaps, L::sse2, 0},       {gaps, L::ssse3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pickVariant(c.rows, c.level).id, c.expected) << cpuLevelName(c.level);
}

#ifdef BRINKHOEF_PROGRAM  // where there is a program to run
TEST(Cpu, TheProgramSaysOnceWhatItMakesOfASettingThatIsNoLevel)
{
    for (const std::string setting : {"fastest", "avx512"}) {
        SCOPED_TRACE(setting);
        TempDir dir;
        const ProcessResult r = runProcess({BRINKHOEF_PROGRAM, "--record", dir.path, "--frames", "2"},
                                           BRINKHOEF_BINARY_DIR, {"BRINKHOEF_CPU=" + setting}, 120);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Other lines may come (a missing font, the sanitizer's report): one is about the setting.
        std::istringstream lines(r.err);
        int aboutTheSetting = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.find("BRINKHOEF_CPU") != std::string::npos) {
                ++aboutTheSetting;
                EXPECT_EQ(line.rfind("brinkhoef: BRINKHOEF_CPU=" + setting + " ", 0), 0u) << line;
            }
        EXPECT_EQ(aboutTheSetting, 1) << r.err;
    }
}
#endif

}  // namespace
