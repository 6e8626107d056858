// Writing a file whole: the file appears only complete, failures leave nothing behind, and a
// link planted where the file goes is replaced, never written through.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/replace_file.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

namespace {

// ifstream follows links, so reading a link's path reads its target's bytes.
std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool writeText(const std::string& path, const char* text, std::string* reason = nullptr)
{
    return replaceFile(path, [text](std::FILE* f, std::string&) { return std::fputs(text, f) >= 0; }, reason);
}

// Counts every entry in the directory, so a temporary left beside the file shows up as a second
// entry.
std::size_t entriesIn(const std::string& directory)
{
    return std::size_t(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

}  // namespace

TEST(ReplaceFile, WritesANewFileOrReplacesAnOldOneWithTheUsualPermissions)
{
    TempDir dir;
    const std::string path = dir.path + "/out.bin";
    ASSERT_TRUE(writeText(path, "first"));
    EXPECT_EQ(contentsOf(path), "first");
    ASSERT_TRUE(writeText(path, "second"));
    EXPECT_EQ(contentsOf(path), "second");
    EXPECT_EQ(entriesIn(dir.path), 1u) << "no temporary may remain";

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The umask can only be read by setting it, so it is set to 0 and then put back. With a mask
    // of 022 the expected mode is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "readable like any new file, not private";
}

TEST(ReplaceFile, AFailureLeavesTheOldFileAndNoTemporaryAndSaysWhy)
{
    TempDir dir;
    const std::string path = dir.path + "/out.bin";
    ASSERT_TRUE(writeText(path, "kept"));

    std::string reason;
    // The comma expression stores the message and then yields false, so the writer fails, and its
    // own words must come back unchanged in reason.
    EXPECT_FALSE(replaceFile(path, [](std::FILE*, std::string& why) { return why = "the encoder gave up", false; },
                             &reason));
    EXPECT_EQ(reason, "the encoder gave up");
    EXPECT_EQ(contentsOf(path), "kept");
    EXPECT_EQ(entriesIn(dir.path), 1u);

    // The missing parent directory makes the write fail, and the reason is the system's error text
    // for it.
    EXPECT_FALSE(writeText(dir.path + "/missing/out.bin", "x", &reason));
    EXPECT_EQ(reason, "No such file or directory");
}

TEST(ReplaceFile, APlantedLinkIsReplacedAndItsTargetLeftAlone)
{
    TempDir dir;
    const std::string victim = dir.path + "/victim";
    ASSERT_TRUE(writeText(victim, "precious"));
    const std::string path = dir.path + "/frame.png";
    // The link points at victim, so a write through the link in place would overwrite victim's
    // contents.
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);

    ASSERT_TRUE(writeText(path, "frame"));
    EXPECT_EQ(contentsOf(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(contentsOf(path), "frame");
}
