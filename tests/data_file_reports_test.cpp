// The program with one of its data files damaged, replaced by something that is no file, or
// missing: it runs on, and says in one line which file it goes without and why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/data_files.h"
#include "assets/sv_writer.h"
#include "assets/tga_writer.h"
#include "assets/write_file.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every pixel gets the same value, so the cases differ only in size and encoding options; the
// default options give a picture the demo accepts, since picture(255, 256) is expected to fail on
// its size alone.
Bytes picture(int width, int height, TgaWriteOptions options = {})
{
    const std::vector<Pixel> pixels(std::size_t(width) * height, 0x00406080);
    return encodeTga(pixels.data(), width, height, options);
}

// Takes the bytes by value and shortens the copy: a prefix of a valid file makes a truncated one,
// and the first 18 bytes of a picture are its header alone.
Bytes cut(Bytes bytes, std::size_t length)
{
    bytes.resize(length);
    return bytes;
}

// A closed four-sided solid whose faces name only vertices 0 to 3; each broken case below changes
// one field of a fresh copy.
SvModel tetrahedron()
{
    SvModel m;
    m.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    m.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    return m;
}

// Every file the demo reads in a recording that exists in the build, so only the damaged one is missed.
void copyBuiltData(const std::string& dataDir)
{
    const fs::path built = fs::path(BRINKHOEF_BINARY_DIR) / "data";
    for (const DataFileRow& row : dataFiles)
        if (row.file != DataFile::music && fs::is_regular_file(built / row.name))  // --record plays none
            fs::copy_file(built / row.name, dataDir + "/" + row.name);
}

// Returns every line of stderr that contains needle; the test compares the result to a one-line
// vector, so a second report on the same file fails as surely as none.
std::vector<std::string> linesNaming(const std::string& text, const std::string& needle)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos)
            lines.push_back(line);
    return lines;
}

TEST(DataFileReports, EachUnusableFileGetsOneLineWithItsPathAndReasonAndTheDemoRunsOn)
{
    using Make = std::function<void(const std::string& path)>;
    auto bytes = [](Bytes b) -> Make {
        // The bytes are captured by value, so each Make keeps its own copy after the temporary
        // argument is gone.
        return [b](const std::string& path) { ASSERT_TRUE(writeBytes(path.c_str(), b)); };
    };
    // Opening a FIFO for reading blocks until a writer opens it, so a program that opened it
    // rather than refusing it would hang until the deadline below.
    const Make pipe = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };
    const Make folder = [](const std::string& path) { fs::create_directory(path); };
    // A link to a character device: the expected reason shows the type check looks through the
    // link, and reading /dev/zero would never reach an end.
    const Make device = [](const std::string& path) { fs::create_symlink("/dev/zero", path); };
    // A well-formed header on a file of the size it announces, 3.2 GB, none of it on disk.
    const Make hugeSparse = [](const std::string& path) {
        Bytes header = cut(picture(1, 1), 18);
        // Bytes 12 to 15 are the little-endian width and height; 0xFF low and 0x7F high make each
        // 32767.
        header[12] = header[14] = 0xFF;
        header[13] = header[15] = 0x7F;
        ASSERT_TRUE(writeBytes(path.c_str(), header));
        // Extends the file without writing data to 18 + 3 × 32767 × 32767 = 3,221,028,885 bytes,
        // exactly what the header announces, so the length matches and only the dimensions are
        // wrong.
        ASSERT_EQ(truncate(path.c_str(), off_t(18 + 3ull * 32767 * 32767)), 0);
    };
    TgaWriteOptions runLength;
    runLength.imageType = 10;
    SvModel noB = tetrahedron(), outside = tetrahedron(), negative = tetrahedron();
    // Three damaged copies: count B zeroed, face 1 naming vertex 4 of four, and an entry count of
    // -3.
    noB.countB = 0;
    outside.faces[1] = {0, 4, 3};
    negative.entryCount = -3;
    const Bytes mesh = encodeSv(tetrahedron());

    struct Case {
        const char* file;
        Make make;
        std::string reason;
    };
    // Each case names the data file, how to make it (nullptr leaves it missing) and the exact
    // reason expected after "cannot use data/FILE: ".
    const Case cases[] = {
        {"texture.tga", nullptr, "not found"},
        {"texture.tga", pipe, "not a regular file"},
        {"texture.tga", bytes(picture(255, 256)), "255x256 where 256x256 is needed"},
        {"texture.tga", bytes(picture(4, 4, runLength)),
         "not a TGA of type 2 at 24 bits (its header says type 10 at 24 bits)"},
        {"base.tga", pipe, "not a regular file"},
        {"base.tga", folder, "a directory, not a file"},
        {"base.tga", bytes(picture(640, 321)), "640x321 where 640x320 is needed"},
        {"base.tga", bytes(cut(picture(640, 320), 1000)), "truncated at byte 1000 of the 614418 it needs"},
        {"base.tga", hugeSparse, "32767x32767 where 640x320 is needed"},
        {"feto2.sv", pipe, "not a regular file"},
        {"feto2.sv", device, "not a regular file"},
        {"feto2.sv", bytes(encodeSv(noB)), "count B is 0"},
        {"26.sv", pipe, "not a regular file"},
        {"26.sv", bytes(encodeSv(outside)), "face 1 names vertex 4, but there are 4 vertices"},
        {"26.sv", bytes(encodeSv(negative)), "negative entry count (-3)"},
        {"26.sv", bytes(cut(mesh, mesh.size() - 1)),
         "ends at byte " + std::to_string(mesh.size() - 1) + ", before its last face (it needs " +
             std::to_string(mesh.size()) + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ": " << c.reason);
        // A fresh folder for each case, so a FIFO or link left by one case never reaches the next.
        TempDir dir;
        const std::string data = dir.path + "/data";
        fs::create_directory(data);
        copyBuiltData(data);
        // The built copy goes first: mkfifo, create_directory and create_symlink would fail or do
        // nothing on a name that already exists.
        fs::remove(data + "/" + c.file);
        if (c.make)
            c.make(data + "/" + c.file);
        const double deadline = 60;
        // Run with dir.path as the working directory, so the program finds data/ there and names
        // its files as data/FILE.
        const ProcessResult r =
            runProcess({BRINKHOEF_PROGRAM, "--record", "frames", "--frames", "2"}, dir.path, {}, deadline);
        // A hung run leaves no status or frames to check, so the remaining expectations are
        // skipped for this case.
        if (r.timedOut) {
            ADD_FAILURE() << "the demo had not recorded its 2 frames after " << deadline << " s; stderr: " << r.err;
            continue;
        }
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The frame file shows the demo went on recording past the unusable file.
        EXPECT_TRUE(fs::exists(dir.path + "/frames/frame-000001.png"));
        const std::string path = std::string("data/") + c.file;
        EXPECT_EQ(linesNaming(r.err, path),
                  std::vector<std::string>{"brinkhoef: cannot use " + path + ": " + c.reason})
            << r.err;
    }
}

TEST(DataFileReports, TheFilesTheBuildMadeAreAllUsable)
{
    // Without built data the build directory has no data/ folder to run against.
    if (!BRINKHOEF_DATA_BUILT)
        GTEST_SKIP() << "this build makes no data files";
    TempDir dir;
    const ProcessResult shipped =
        runProcess({BRINKHOEF_PROGRAM, "--record", dir.path + "/shipped", "--frames", "2"}, BRINKHOEF_BINARY_DIR);
    EXPECT_EQ(shipped.exitCode, 0);
    // Empty stderr: none of the built files drew a report.
    EXPECT_EQ(shipped.err, "");
}

}  // namespace
