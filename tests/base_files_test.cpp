// Files through the engine's own calls, which every target implements in its own way (POSIX
// descriptors; Windows' wide API under the C library's descriptors), in a folder whose name
// has spaces and characters outside ASCII: what is written comes back byte for byte, a
// replaced file leaves no temporary, and what cannot be opened says why.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/regular_file.h"
#include "base/replace_file.h"
#include "base/utf8_path.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// "a b Üï 字", and a file "främe 1.bin", in UTF-8.
const std::string oddFolder = "a b \xC3\x9C\xC3\xAF \xE5\xAD\x97";
const std::string oddFile = "fr\xC3\xA4me 1.bin";

bool writeText(const std::string& path, const std::string& text)
{
    return replaceFile(path, [&text](std::FILE* f, std::string&) {
        return std::fwrite(text.data(), 1, text.size(), f) == text.size();
    });
}

// The file's bytes, or "" with the reason it could not be opened.
std::string readWhole(const std::string& path, std::string& reason)
{
    const int fd = openRegularFile(path.c_str(), reason);
    if (fd < 0)
        return "";
    std::string text(std::size_t(fileSize(fd)), '\0');
    const std::int64_t got = readAt(fd, text.data(), text.size(), 0);
    closeFile(fd);
    text.resize(std::size_t(got < 0 ? 0 : got));
    return text;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(pathFromUtf8(folder)))
        names.push_back(utf8FromPath(entry.path().filename()));
    return names;
}

// Bytes a text mode would change anywhere: line ends, a DOS end of file, a NUL.
std::string binaryBytes(std::size_t count)
{
    const char awkward[] = {'\r', '\n', '\x1a', '\0', '\n', '\r'};
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = i % 7 < 6 ? awkward[i % 7] : char(i * 31);
    return bytes;
}

struct OddFolder : TempDir {
    std::string folder = path + "/" + oddFolder;
    OddFolder() { fs::create_directory(pathFromUtf8(folder)); }
};

}  // namespace

TEST(Files, WhatIsWrittenUnderAnyNameComesBackByteForByte)
{
    OddFolder dir;
    const std::string path = dir.folder + "/" + oddFile;
    const std::string bytes = binaryBytes(100000);
    ASSERT_TRUE(writeText(path, bytes));
    std::string reason;
    EXPECT_EQ(readWhole(path, reason), bytes) << reason;

    ASSERT_TRUE(writeText(path, "second"));
    EXPECT_EQ(readWhole(path, reason), "second") << reason;
    EXPECT_EQ(namesIn(dir.folder), std::vector<std::string>{oddFile}) << "no temporary may remain";
}

TEST(Files, ReadsFromAnOffsetAndStopsWhereTheFileEnds)
{
    OddFolder dir;
    const std::string path = dir.folder + "/" + oddFile;
    const std::string bytes = binaryBytes(5000);
    ASSERT_TRUE(writeText(path, bytes));
    std::string reason;
    const int fd = openRegularFile(path.c_str(), reason);
    ASSERT_GE(fd, 0) << reason;
    EXPECT_EQ(fileSize(fd), 5000);
    char buffer[16] = {};
    EXPECT_EQ(readAt(fd, buffer, 16, 4990), 10);
    EXPECT_EQ(std::string(buffer, 10), bytes.substr(4990));
    EXPECT_EQ(readAt(fd, buffer, 16, 5000), 0);
    EXPECT_EQ(readAt(fd, buffer, 16, 1 << 20), 0);
    // A stream opened on the descriptor afterwards still starts at the start.
    std::FILE* stream = fdopen(fd, "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::fread(buffer, 1, 16, stream), 16u);
    EXPECT_EQ(std::string(buffer, 16), bytes.substr(0, 16));
    std::fclose(stream);
}

TEST(Files, WhatCannotBeOpenedSaysWhy)
{
    OddFolder dir;
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {dir.folder + "/missing.tga", "not found"},
        {dir.folder + "/missing/base.tga", "not found"},
        {dir.folder, "a directory, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_EQ(openRegularFile(c.path.c_str(), reason), -1);
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(Files, ProbingAFolderForNewFilesLeavesItAsItWas)
{
    OddFolder dir;
    std::string reason;
    EXPECT_TRUE(canCreateFilesIn(dir.folder, reason)) << reason;
    EXPECT_EQ(namesIn(dir.folder), std::vector<std::string>{});
    EXPECT_FALSE(canCreateFilesIn(dir.folder + "/missing", reason));
    EXPECT_NE(reason, "");
    EXPECT_FALSE(writeText(dir.folder + "/missing/" + oddFile, "x"));
    EXPECT_EQ(namesIn(dir.folder), std::vector<std::string>{});
}
