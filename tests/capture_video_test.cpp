// tools/capture-video makes a video of the demo with the music, of the asked length, rate and
// height, that keeps the picture: decoded as a player decodes it (the tagged colour matrix)
// and each block of the enlargement averaged back to one pixel, it stays close to the
// recorded frames, at their edges too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

namespace {

const std::string tool = std::string(BRINKHOEF_SOURCE_DIR) + "/tools/capture-video";
const std::string buildEnvironment = std::string("BRINKHOEF_BUILD=") + BRINKHOEF_BINARY_DIR;
constexpr int frameWidth = 640, frameHeight = 480;
constexpr std::size_t frameBytes = std::size_t(frameWidth) * frameHeight * 3;

std::string probe(const std::string& file, const std::string& stream, const std::string& entry)
{
    const ProcessResult r = runProcess({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                        entry, "-of", "default=noprint_wrappers=1:nokey=1", file});
    return r.out.substr(0, r.out.find('\n'));
}

std::vector<unsigned char> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How far a video's picture is from the frames it was made of, per colour channel.
struct Fidelity {
    double mean = 0;     // mean absolute error over all pixels
    double edge = 0;     // ... over edge pixels: those 64 or more from a neighbour in some channel
    double edgesOff = 0; // the share of edge pixels off by more than 16 in some channel
};

// Decodes the chosen frames of the video with its tagged matrix, crops the enlarged frame out of
// its bars, averages each factor x factor block to one pixel and compares with reference (raw
// R, G, B frames one after another).
Fidelity measure(const std::string& video, int factor, const std::string& matrix,
                 const std::vector<unsigned char>& reference, const std::vector<int>& frames, const std::string& dir)
{
    const int width = std::atoi(probe(video, "v:0", "stream=width").c_str());
    const int height = std::atoi(probe(video, "v:0", "stream=height").c_str());
    const int w = frameWidth * factor, h = frameHeight * factor;
    std::string select;
    for (int f : frames) {
        if (!select.empty())
            select += '+';
        select += "eq(n\\," + std::to_string(f) + ")";
    }
    const std::string decoded = dir + "/decoded.rgb";
    const ProcessResult r = runProcess(
        {"ffmpeg", "-loglevel", "error", "-nostdin", "-y", "-i", video, "-vf",
         "select='" + select + "',crop=" + std::to_string(w) + ":" + std::to_string(h) + ":" +
             std::to_string((width - w) / 2) + ":" + std::to_string((height - h) / 2) +
             ",scale=in_color_matrix=" + matrix + ":in_range=tv:flags=bilinear+full_chroma_int+accurate_rnd,format=rgb24",
         "-fps_mode", "passthrough", "-f", "rawvideo", decoded},
        "", {}, 300);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<unsigned char> pictures = readAll(decoded);
    EXPECT_EQ(pictures.size(), frames.size() * frameBytes * factor * factor);
    if (pictures.size() != frames.size() * frameBytes * factor * factor)
        return {};

    double sum = 0, edgeSum = 0;
    long samples = 0, edgeSamples = 0, edgePixels = 0, edgePixelsOff = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const unsigned char* want = reference.data() + std::size_t(frames[i]) * frameBytes;
        const unsigned char* got = pictures.data() + i * frameBytes * factor * factor;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                const unsigned char* p = want + (std::size_t(y) * frameWidth + x) * 3;
                bool edge = false;
                for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= frameWidth || ny >= frameHeight)
                        continue;
                    const unsigned char* q = want + (std::size_t(ny) * frameWidth + nx) * 3;
                    for (int c = 0; c < 3; ++c)
                        edge = edge || std::abs(int(p[c]) - int(q[c])) >= 64;
                }
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    int block = 0;
                    for (int by = 0; by < factor; ++by)
                        for (int bx = 0; bx < factor; ++bx)
                            block += got[((std::size_t(y) * factor + by) * w + std::size_t(x) * factor + bx) * 3 + c];
                    const double average = double(block) / (factor * factor);
                    const double error = std::abs(average - p[c]);
                    sum += error;
                    ++samples;
                    if (edge) {
                        edgeSum += error;
                        ++edgeSamples;
                    }
                    worst = std::max(worst, int(error + 0.5));
                }
                if (edge) {
                    ++edgePixels;
                    edgePixelsOff += worst > 16;
                }
            }
    }
    return {sum / samples, edgeSamples ? edgeSum / edgeSamples : 0, edgePixels ? double(edgePixelsOff) / edgePixels : 0};
}

}  // namespace

TEST(CaptureVideo, KeepsThePictureAtEachHeightWithTheMusicAtTheAskedRateAndLength)
{
    if (!fs::exists(fs::path(BRINKHOEF_BINARY_DIR) / "data" / "music.mp3"))
        GTEST_SKIP() << "this build has no music to capture";
    TempDir dir;
    constexpr int fps = 30, seconds = 5;
    // The frames the video is made of, as the program records them.
    const std::string recorded = dir.path + "/frames.rgb";
    const ProcessResult record = runProcess(
        {"sh", "-c", "./brinkhoef --record - --frames " + std::to_string(fps * seconds) + " --fps " +
                         std::to_string(fps) + " > '" + recorded + "'"},
        BRINKHOEF_BINARY_DIR, {}, 300);
    ASSERT_EQ(record.exitCode, 0) << record.err;
    const std::vector<unsigned char> reference = readAll(recorded);
    ASSERT_EQ(reference.size(), frameBytes * fps * seconds);
    // Pictures from frame 71 on; every ninth, which takes in mesh and page text.
    std::vector<int> frames;
    for (int f = 71; f < fps * seconds; f += 9)
        frames.push_back(f);

    struct Case {
        const char* height;
        int factor;
        const char* size;
        const char* matrix;
        Fidelity bound;
    };
    // Measured here: 1080 lines 0.59, 4.60, 18.8 %; 2160 lines 0.44, 2.43, 3.3 %; 480 lines 0.96,
    // 9.70, 38.9 %. The 480-line video of 640x480 pixels that the tool made before kept less: 1.18,
    // 11.32, 46 %; with colour at half resolution, the enlarged ones lose colour only within a
    // block's edge, as a player spreads it.
    const Case cases[] = {
        {"1080", 2, "1920x1080", "bt709", {0.8, 5.5, 0.25}},
        {"2160", 4, "3840x2160", "bt709", {0.6, 3.5, 0.06}},
        {"480", 1, "640x480", "smpte170m", {1.3, 11.0, 0.45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const std::string out = dir.path + "/demo-" + c.height + ".mp4";
        const ProcessResult r = runProcess({tool, out, "--fps", std::to_string(fps), "--seconds",
                                            std::to_string(seconds), "--height", c.height},
                                           dir.path, {buildEnvironment}, 600);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(probe(out, "v:0", "stream=width") + "x" + probe(out, "v:0", "stream=height"), c.size);
        EXPECT_EQ(probe(out, "v:0", "stream=r_frame_rate"), std::to_string(fps) + "/1");
        EXPECT_EQ(probe(out, "v:0", "stream=nb_frames"), std::to_string(fps * seconds));
        EXPECT_EQ(probe(out, "v:0", "stream=color_space"), c.matrix);
        EXPECT_EQ(probe(out, "v:0", "stream=color_transfer"), c.matrix);
        EXPECT_EQ(probe(out, "v:0", "stream=color_primaries"), std::string(c.matrix) == "bt709" ? "bt709" : "smpte170m");
        EXPECT_EQ(probe(out, "a:0", "stream=codec_type"), "audio");
        EXPECT_NEAR(std::atof(probe(out, "", "format=duration").c_str()), seconds, 0.1);

        const Fidelity f = measure(out, c.factor, c.matrix, reference, frames, dir.path);
        std::printf("%s lines: mean error %.2f, at edges %.2f, edges off by more than 16: %.1f %%\n", c.height,
                    f.mean, f.edge, 100 * f.edgesOff);
        EXPECT_LE(f.mean, c.bound.mean);
        EXPECT_LE(f.edge, c.bound.edge);
        EXPECT_LE(f.edgesOff, c.bound.edgesOff);
    }
}

TEST(CaptureVideo, RefusesWhatItCannotDoBeforeRecordingAnything)
{
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Seconds enough that a recording would show: the refusal must come first.
    const Case cases[] = {
        {{dir.path + "/no/such/dir/demo.mp4", "--seconds", "600"},
         "capture-video: cannot write into " + dir.path + "/no/such/dir\n"},
        {{dir.path, "--seconds", "600"}, "capture-video: " + dir.path + " is a directory\n"},
        {{dir.path + "/demo.mp4", "--height", "720", "--seconds", "600"},
         "capture-video: --height must be 1080, 2160 or 480, not '720'\n"},
        {{dir.path + "/demo.mp4", "--fps", "x"}, "capture-video: --fps must be a whole number above 0, not 'x'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{tool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = runProcess(args, dir.path, {buildEnvironment}, 60);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.message);
    }
}
