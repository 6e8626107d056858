// The music stream: an MP3 file plays; anything else under its name, missing, or not a file
// at all (a named pipe must not hang the start) is refused with one line saying why. Played
// from a moment of its tune, it starts on that very sample, and says where it is until it ends.
#include <SDL.h>
#include <gtest/gtest.h>
#include <mpg123.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

namespace {

// A second of 8-bit mono silence as a WAV file.
void writeWav(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
    auto u16 = [&](std::uint16_t v) { out.put(char(v)).put(char(v >> 8)); };
    const std::uint32_t samples = 8000;
    out << "RIFF";
    u32(36 + samples);
    out << "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    out << "data";
    u32(samples);
    out << std::string(samples, char(0x80));
}

}  // namespace

TEST(MusicStream, OnlyAnMp3FilePlaysAndEveryRefusalSaysWhy)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlPlatform platform;
    ASSERT_TRUE(platform.audioInit());
    TempDir dir;
    writeWav(dir.path + "/wav.mp3");
    std::ofstream(dir.path + "/noise.mp3") << "this is not music at all, only text that goes on for a while\n";
    ASSERT_EQ(mkfifo((dir.path + "/pipe.mp3").c_str(), 0600), 0);
    fs::create_directory(dir.path + "/folder.mp3");

    struct Case {
        std::string file, reason;
    };
    const Case cases[] = {
        {"missing.mp3", "not found"},
        {"pipe.mp3", "not a regular file"},
        {"folder.mp3", "a directory, not a file"},
        {"wav.mp3", "not an MP3 stream but WAV audio"},
        {"noise.mp3", ""},  // the library's own words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.path + "/" + c.file;
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform.audioOpenStream(path.c_str()), 0u);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string start = "brinkhoef: cannot play " + path + ": ";
        EXPECT_EQ(err.rfind(start + c.reason, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }

    const fs::path music = fs::path(BRINKHOEF_BINARY_DIR) / "data" / "music.mp3";
    if (fs::exists(music)) {
        EXPECT_NE(platform.audioOpenStream(music.c_str()), 0u);
        EXPECT_TRUE(platform.audioPlay(1));
    }
    EXPECT_TRUE(platform.audioFree());
}

namespace {

// The tune's samples (16-bit stereo, interleaved) from frame `first` on, `count` frames, as
// libmpg123 decodes the whole file from its start, skipping what the LAME tag says to.
std::vector<std::int16_t> decodedTune(const std::string& path, long first, long count)
{
    mpg123_init();
    int error = 0;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    mpg123_format_none(decoder);
    mpg123_format(decoder, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<std::int16_t> tune, buffer(8192);
    if (mpg123_open(decoder, path.c_str()) == MPG123_OK) {
        long frame = 0;
        for (int status = MPG123_OK; status == MPG123_OK || status == MPG123_NEW_FORMAT;) {
            std::size_t bytes = 0;
            status = mpg123_read(decoder, reinterpret_cast<unsigned char*>(buffer.data()), buffer.size() * 2, &bytes);
            for (std::size_t i = 0; i + 1 < bytes / 2; i += 2, ++frame)
                if (frame >= first && frame < first + count)
                    tune.insert(tune.end(), {buffer[i], buffer[i + 1]});
            if (frame >= first + count)
                break;
        }
        mpg123_close(decoder);
    }
    mpg123_delete(decoder);
    return tune;
}

}  // namespace

TEST(MusicPlayed, FromAMomentOfTheTuneItStartsOnItsSampleAndSaysWhereItIsUntilTheEnd)
{
    const fs::path music = fs::path(BRINKHOEF_BINARY_DIR) / "data" / "music.mp3";
    if (!fs::exists(music))
        GTEST_SKIP() << "this build has no music";
    // The disk driver takes the mixer's buffers as fast as they come and writes them to a file.
    TempDir dir;
    const std::string heard = dir.path + "/heard.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    SdlPlatform platform;
    ASSERT_TRUE(platform.audioInit());
    const std::uint32_t stream = platform.audioOpenStream(music.c_str());
    ASSERT_NE(stream, 0u);
    double seconds = -1;
    EXPECT_FALSE(platform.musicPlayed(seconds)) << "nothing plays yet";
    EXPECT_FALSE(platform.audioPlayFrom(stream, 210.0)) << "past the end";
    EXPECT_FALSE(platform.musicPlayed(seconds));

    ASSERT_TRUE(platform.audioPlayFrom(stream, 83.5));
    ASSERT_TRUE(platform.musicPlayed(seconds));
    EXPECT_GE(seconds, 83.5);
    double last = seconds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (platform.musicPlayed(seconds) && std::chrono::steady_clock::now() < deadline) {
        ASSERT_GE(seconds, last) << "never back";
        last = seconds;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(platform.musicPlayed(seconds)) << "the tune ended within 60 s, at " << last;
    // This device takes buffers far faster than a sound card, faster than they are looked at:
    // the last position seen is some way short of the tune's end, 203.18 s.
    EXPECT_GT(last, 150) << "it went on with the tune";
    EXPECT_TRUE(platform.audioFree());

    // What the device got: silence until the buffer the music starts in, then the tune from
    // sample 83.5 x 44100 on. libmpg123 starts decoding a few frames before the sample sought,
    // with its synthesis window turned otherwise than in a decode from the start: where it picks
    // its x86-64 or generic decoder rather than the AVX one, about one value in four thousand
    // comes out one apart, never more. A start one sample off puts them hundreds apart.
    std::ifstream in(heard, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto firstSound = std::find_if(bytes.begin(), bytes.end(), [](char b) { return b != 0; });
    ASSERT_NE(firstSound, bytes.end());
    const std::size_t start = std::size_t(firstSound - bytes.begin()) / 8192 * 8192;  // 2048 frames a buffer
    const long frames = 44100;
    const std::vector<std::int16_t> tune = decodedTune(music.string(), 3682350, frames);
    ASSERT_EQ(tune.size(), std::size_t(frames) * 2);
    ASSERT_GE(bytes.size(), start + tune.size() * 2);
    for (std::size_t i = 0; i < tune.size(); ++i) {
        const auto got = std::int16_t(std::uint8_t(bytes[start + 2 * i]) | std::uint8_t(bytes[start + 2 * i + 1]) << 8);
        ASSERT_LE(std::abs(got - tune[i]), 1)
            << "heard " << got << ", decoded " << tune[i] << ": frame " << i / 2 << " after the start, channel " << i % 2;
    }
}

// A device that stops taking the music (its mixing held here by the test, as a hung sound
// server would hold it) is not playing it once it has taken nothing for two seconds of asking,
// so that the picture runs on; a stall of our own, when nobody asks, does not count.
TEST(MusicPlayed, ADeviceThatStopsTakingTheMusicPlaysNothingAfterTwoSecondsOfAsking)
{
    const fs::path music = fs::path(BRINKHOEF_BINARY_DIR) / "data" / "music.mp3";
    if (!fs::exists(music))
        GTEST_SKIP() << "this build has no music";
    TempDir dir;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir.path + "/heard.raw").c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");  // a sound card's pace
    SdlPlatform platform;
    ASSERT_TRUE(platform.audioInit());
    ASSERT_TRUE(platform.audioPlayFrom(platform.audioOpenStream(music.c_str()), 10.0));
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::seconds(30);
    double seconds = 0;
    while (!(platform.musicPlayed(seconds) && seconds > 10.2) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(seconds, 10.2) << "the device never took the music";

    const SDL_AudioDeviceID mixers = 2;  // the first device opened: SDL keeps 1 for its legacy one
    SDL_LockAudioDevice(mixers);
    std::this_thread::sleep_for(std::chrono::seconds(3));  // our own stall: nobody asks
    ASSERT_TRUE(platform.musicPlayed(seconds)) << "a stall of our own counts for nothing";
    const double held = seconds;
    const auto asking = Clock::now();
    deadline = asking + std::chrono::seconds(30);
    while (platform.musicPlayed(seconds) && Clock::now() < deadline) {
        ASSERT_EQ(seconds, held) << "the device went on taking the music";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double asked = std::chrono::duration<double>(Clock::now() - asking).count();
    EXPECT_FALSE(platform.musicPlayed(seconds)) << "still playing after " << asked << " s of asking";
    EXPECT_GE(asked, 1.9) << "not playing too soon";
    SDL_UnlockAudioDevice(mixers);

    deadline = Clock::now() + std::chrono::seconds(30);
    while (!(platform.musicPlayed(seconds) && seconds > held) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(seconds, held) << "playing again once the device takes the music";
    EXPECT_TRUE(platform.audioFree());
}
