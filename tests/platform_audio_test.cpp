// The music stream: an MP3 file plays; anything else under its name, missing, or not a file
// at all (a named pipe must not hang the start) is refused with one line saying why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
