// tools/capture-video makes a video of the demo with the music, of the asked length and rate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

static std::string probe(const std::string& file, const std::string& stream, const std::string& entry)
{
    const ProcessResult r = runProcess({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                        entry, "-of", "default=noprint_wrappers=1:nokey=1", file});
    return r.out.substr(0, r.out.find('\n'));
}

TEST(CaptureVideo, MakesAVideoWithTheMusicAtTheAskedRateAndLength)
{
    if (!fs::exists(fs::path(BRINKHOEF_BINARY_DIR) / "data" / "music.mp3"))
        GTEST_SKIP() << "this build has no music to capture";
    TempDir dir;
    const std::string out = dir.path + "/demo.mp4";
    const ProcessResult r = runProcess({std::string(BRINKHOEF_SOURCE_DIR) + "/tools/capture-video", out, "--fps",
                                        "25", "--seconds", "4"},
                                       dir.path, {std::string("BRINKHOEF_BUILD=") + BRINKHOEF_BINARY_DIR}, 300);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(probe(out, "v:0", "stream=r_frame_rate"), "25/1");
    EXPECT_EQ(probe(out, "v:0", "stream=nb_frames"), "100");
    EXPECT_EQ(probe(out, "a:0", "stream=codec_type"), "audio");
    EXPECT_NEAR(std::atof(probe(out, "", "format=duration").c_str()), 4.0, 0.1);

    const ProcessResult bad = runProcess({std::string(BRINKHOEF_SOURCE_DIR) + "/tools/capture-video", out, "--fps", "x"});
    EXPECT_EQ(bad.exitCode, 2);
}

TEST(CaptureVideo, RefusesAnOutputItCannotWriteBeforeRecordingAnything)
{
    TempDir dir;
    const std::string tool = std::string(BRINKHOEF_SOURCE_DIR) + "/tools/capture-video";
    const std::string environment = std::string("BRINKHOEF_BUILD=") + BRINKHOEF_BINARY_DIR;
    struct Case {
        std::string out, message;
    };
    const Case cases[] = {
        {dir.path + "/no/such/dir/demo.mp4", "capture-video: cannot write into " + dir.path + "/no/such/dir\n"},
        {dir.path, "capture-video: " + dir.path + " is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        // Seconds enough that a recording would show: the refusal must come first.
        const ProcessResult r = runProcess({tool, c.out, "--seconds", "600"}, dir.path, {environment}, 60);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.message);
    }
}
