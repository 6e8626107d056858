// The TGA reader against hand-made files and files from our writer, including every way a
// file can be cut short or lie about its size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/tga.h"
#include "assets/tga_writer.h"
#include "assets/write_file.h"
#include "tests/support/memory_limit.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A header written field by field, independent of the writer.
Bytes header(int type, int width, int height, int depth, int descriptor, int idLength = 0,
             int mapLength = 0, int mapBits = 0)
{
    // Lays out the 18-byte header: ID length, map flag, image type, two zero bytes of first map
    // index, a little-endian map length, map entry bits, four zero origin bytes, little-endian
    // 16-bit width and height, pixel depth and descriptor.
    return Bytes{std::uint8_t(idLength), std::uint8_t(mapLength ? 1 : 0), std::uint8_t(type), 0, 0,
                 std::uint8_t(mapLength), std::uint8_t(mapLength >> 8), std::uint8_t(mapBits), 0, 0, 0, 0,
                 std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height), std::uint8_t(height >> 8),
                 std::uint8_t(depth), std::uint8_t(descriptor)};
}

struct Picture {
    Pixel* pixels = nullptr;
    int width = -1;
    int height = -1;
    // The width and height stay -1 unless decodeTga sets them; the array it returns is freed with
    // delete[].
    explicit Picture(const Bytes& file) { pixels = decodeTga(file.data(), file.size(), &width, &height); }
    ~Picture() { delete[] pixels; }
    // Copying is deleted, so the pixel array has exactly one owner and is deleted once.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

std::vector<Pixel> contents(const Picture& p)
{
    // Reads width * height pixels, so call it only after checking that pixels is not null.
    return std::vector<Pixel>(p.pixels, p.pixels + std::size_t(p.width) * p.height);
}

// Six stored pixels, two rows of three; stored pixel k has blue k + 1, green 0x10 * k, red 0xA0.
const Bytes storedPixels = {1, 0x00, 0xA0, 2, 0x10, 0xA0, 3, 0x20, 0xA0,
                            4, 0x30, 0xA0, 5, 0x40, 0xA0, 6, 0x50, 0xA0};
// File pixels are stored as blue, green, red, so stored pixel 2 (bytes 3, 0x20, 0xA0) is expected
// as 0xA02003, with the fourth byte zero.
Pixel stored(int k)
{
    return 0xA00000u | Pixel(0x10 * k) << 8 | Pixel(k + 1);
}

// Bit 5 (0x20) puts the first stored row at the top and bit 4 (0x10) runs each row right to left.
// 0xCF and 0xEF show that only those two bits count: 0xEF has bit 5 set and bit 4 clear.
TEST(TgaReader, DescriptorBitsFourAndFiveDecideTheMirrors)
{
    struct Case {
        int descriptor;
        std::vector<int> order;  // which stored pixel lands at each place, top row first
    };
    const Case cases[] = {
        {0x20, {0, 1, 2, 3, 4, 5}},  // top to bottom: file order
        {0x00, {3, 4, 5, 0, 1, 2}},  // bottom to top: last stored row first
        {0x30, {2, 1, 0, 5, 4, 3}},  // each row reversed
        {0x10, {5, 4, 3, 2, 1, 0}},  // the stored sequence backwards
        {0x08, {3, 4, 5, 0, 1, 2}},  // attribute bits change nothing
        {0xCF, {3, 4, 5, 0, 1, 2}},  // nor do the top two bits
        {0xEF, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "descriptor 0x" << std::hex << c.descriptor);
        Bytes file = header(2, 3, 2, 24, c.descriptor);
        file.insert(file.end(), storedPixels.begin(), storedPixels.end());
        Picture picture(file);
        ASSERT_NE(picture.pixels, nullptr);
        EXPECT_EQ(picture.width, 3);
        EXPECT_EQ(picture.height, 2);
        std::vector<Pixel> expected;
        for (int k : c.order)
            expected.push_back(stored(k));
        EXPECT_EQ(contents(picture), expected);
    }
}

// The reader must skip idLength bytes and mapLength * ceil(mapBits / 8) bytes of map. For example,
// 5 entries of 15 bits take 2 bytes each, 10 in all, and a single 1-bit entry still takes a whole
// byte.
TEST(TgaReader, SkipsTheIdAndTheColourMapAndIgnoresTrailingBytes)
{
    struct Case {
        int idLength, mapLength, mapBits;
    };
    for (const Case c : {Case{0, 0, 0}, Case{7, 0, 0}, Case{255, 0, 0}, Case{0, 3, 24}, Case{2, 5, 15},
                         Case{1, 2, 32}, Case{0, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "id " << c.idLength << " map " << c.mapLength << "x" << c.mapBits);
        Bytes file = header(2, 3, 2, 24, 0x20, c.idLength, c.mapLength, c.mapBits);
        // This filler of 0xEE bytes must never show up in the pixels: pixels[0] and pixels[5] are
        // checked to be stored pixels 0 and 5.
        file.insert(file.end(), std::size_t(c.idLength) + c.mapLength * ((c.mapBits + 7) / 8), 0xEE);
        file.insert(file.end(), storedPixels.begin(), storedPixels.end());
        file.insert(file.end(), 5, 0x77);
        Picture picture(file);
        ASSERT_NE(picture.pixels, nullptr);
        EXPECT_EQ(picture.pixels[0], stored(0));
        EXPECT_EQ(picture.pixels[5], stored(5));
    }
}

TEST(TgaReader, ReadsBackWhatTheWriterWroteInEveryOrderAndShape)
{
    struct Case {
        int width, height, descriptor;
    };
    // These cover a single column, a single row, a square, and a larger picture stored bottom to
    // top.
    std::vector<Case> cases = {{1, 9, 0x10}, {9, 1, 0x30}, {4, 4, 0x20}, {640, 320, 0x00}};
    for (int width = 1; width <= 21; ++width)  // whole batches of pixels and every rest
        for (int descriptor : {0x00, 0x10})
            cases.push_back({width, 3, descriptor});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " descriptor " << c.descriptor);
        std::vector<Pixel> original(std::size_t(c.width) * c.height);
        std::uint32_t seed = 12345;
        for (Pixel& p : original) {
            // A fixed seed makes the pixels differ from run to run of the loop yet stay the same
            // on every test run.
            seed = seed * 1664525u + 1013904223u;
            p = seed;  // the fourth byte is set here and must come back 0
        }
        TgaWriteOptions options;
        options.descriptor = std::uint8_t(c.descriptor);
        options.id = {'h', 'i'};
        Picture picture(encodeTga(original.data(), c.width, c.height, options));
        ASSERT_NE(picture.pixels, nullptr);
        // The file holds only 24 bits per pixel, so the expected pixels drop their top byte before
        // the comparison.
        for (Pixel& p : original)
            p &= 0x00FFFFFF;
        EXPECT_EQ(contents(picture), original);
    }
}

TEST(TgaReader, RefusesOtherKindsEmptyOrNegativeSizesAndShortFilesSayingWhyFromMemoryAndFile)
{
    struct Case {
        const char* what;
        Bytes file;
        std::string reason;
    };
    auto withPixels = [](Bytes h, std::size_t bytes) {
        h.insert(h.end(), bytes, 0x55);
        return h;
    };
    TgaWriteOptions thirtyTwo;
    thirtyTwo.pixelDepth = 32;
    const Pixel one = 0x123456;
    // The 16-bit size fields are read as signed, so the written -2 comes back as -2 and 0x8000
    // comes back as -32768. Where truncated, a short file needs 18 + 3 * width * height bytes plus
    // its ID and map: 3x2 needs 36, and 33 are given.
    const Case cases[] = {
        {"run-length encoded (type 10)", withPixels(header(10, 2, 2, 24, 0), 12),
         "not a TGA of type 2 at 24 bits (its header says type 10 at 24 bits)"},
        {"colour-mapped (type 1)", withPixels(header(1, 2, 2, 24, 0), 12),
         "not a TGA of type 2 at 24 bits (its header says type 1 at 24 bits)"},
        {"grey (type 3)", withPixels(header(3, 2, 2, 24, 0), 12),
         "not a TGA of type 2 at 24 bits (its header says type 3 at 24 bits)"},
        {"32 bits", withPixels(header(2, 2, 2, 32, 0), 16),
         "not a TGA of type 2 at 24 bits (its header says type 2 at 32 bits)"},
        {"16 bits", withPixels(header(2, 2, 2, 16, 0), 8),
         "not a TGA of type 2 at 24 bits (its header says type 2 at 16 bits)"},
        {"32 bits from the writer", encodeTga(&one, 1, 1, thirtyTwo),
         "not a TGA of type 2 at 24 bits (its header says type 2 at 32 bits)"},
        {"zero width", withPixels(header(2, 0, 2, 24, 0), 12), "no pixels (its header says 0x2)"},
        {"zero height", withPixels(header(2, 2, 0, 24, 0), 12), "no pixels (its header says 2x0)"},
        {"negative width", withPixels(header(2, -2, 2, 24, 0), 12), "no pixels (its header says -2x2)"},
        {"negative height", withPixels(header(2, 2, 0x8000, 24, 0), 12), "no pixels (its header says 2x-32768)"},
        {"empty file", {}, "empty"},
        {"half a header", Bytes(9, 2), "truncated at byte 9, inside its 18-byte header"},
        {"a pixel short", withPixels(header(2, 3, 2, 24, 0), 15), "truncated at byte 33 of the 36 it needs"},
        {"ID and colour map, no pixels", withPixels(header(2, 3, 2, 24, 0, 5, 2, 16), 9),
         "truncated at byte 27 of the 45 it needs"},
    };
    TempDir dir;
    const std::string path = dir.path + "/damaged.tga";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from "(unset)" shows that a refusal always writes its reason, even when the
        // width and height pointers are null.
        std::string fromMemory = "(unset)", fromFile = "(unset)";
        EXPECT_EQ(decodeTga(c.file.data(), c.file.size(), nullptr, nullptr, &fromMemory), nullptr);
        EXPECT_EQ(fromMemory, c.reason);
        // The same bytes are written to disk, so the file reader must refuse them with exactly the
        // memory reader's reason.
        ASSERT_TRUE(writeBytes(path.c_str(), c.file));
        EXPECT_EQ(loadTga(path.c_str(), nullptr, nullptr, &fromFile), nullptr);
        EXPECT_EQ(fromFile, c.reason);
    }
}

TEST(TgaReader, ACallerThatNeedsOneSizeGetsThatOrAReasonFromTheHeaderAlone)
{
    TempDir dir;
    const std::vector<Pixel> six = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(writeTga((dir.path + "/3x2.tga").c_str(), six.data(), 3, 2));
    // The header promises far more than the file holds: its size is what is wrong first.
    Bytes huge = header(2, 32767, 32767, 24, 0);
    huge.resize(1024, 0x42);
    ASSERT_TRUE(writeBytes((dir.path + "/huge.tga").c_str(), huge));
    // A directory named like a TGA gives the directory reason rather than "not found".
    fs::create_directory(dir.path + "/folder.tga");

    struct Case {
        const char* file;
        int width, height;
        std::string reason;  // empty: the picture loads
    };
    const Case cases[] = {
        {"3x2.tga", 3, 2, ""},
        {"3x2.tga", 2, 3, "3x2 where 2x3 is needed"},
        {"3x2.tga", 4, 2, "3x2 where 4x2 is needed"},
        {"3x2.tga", 3, 1, "3x2 where 3x1 is needed"},
        {"huge.tga", 640, 320, "32767x32767 where 640x320 is needed"},
        {"missing.tga", 3, 2, "not found"},
        {"folder.tga", 3, 2, "a directory, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " as " << c.width << "x" << c.height);
        std::string reason;
        const std::string path = dir.path + "/" + c.file;
        // The unique_ptr to Pixel[] frees the array with delete[] when the load succeeds.
        const std::unique_ptr<Pixel[]> pixels(loadTgaOfSize(path.c_str(), c.width, c.height, reason));
        EXPECT_EQ(reason, c.reason);
        if (c.reason.empty()) {
            ASSERT_NE(pixels, nullptr);
            // The six written values all fit in 24 bits, so they come back unmasked.
            EXPECT_EQ(std::vector<Pixel>(pixels.get(), pixels.get() + 6), six);
        } else {
            EXPECT_EQ(pixels, nullptr);
        }
    }
}

TEST(TgaReader, RefusesAFileCutAnywhere)
{
    std::vector<Pixel> original(4 * 3, 0x00ABCDEF);
    TgaWriteOptions options;
    options.id = {1, 2, 3};
    options.colourMapLength = 2;
    options.colourMapEntryBits = 24;
    const Bytes file = encodeTga(original.data(), 4, 3, options);
    // The whole file must load first, so every refusal below is caused only by the cut.
    ASSERT_NE(Picture(file).pixels, nullptr);
    TempDir dir;
    const std::string path = dir.path + "/cut.tga";
    for (std::size_t length = 0; length < file.size(); ++length) {
        const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(length));
        std::string fromMemory, fromFile;
        ASSERT_EQ(decodeTga(cut.data(), cut.size(), nullptr, nullptr, &fromMemory), nullptr)
            << "cut to " << length << " of " << file.size() << " bytes";
        // The file reader takes its own way through the bytes: it must refuse them as well.
        ASSERT_TRUE(writeBytes(path.c_str(), cut));
        ASSERT_EQ(loadTga(path.c_str(), nullptr, nullptr, &fromFile), nullptr) << "file cut to " << length << " bytes";
        EXPECT_EQ(fromFile, fromMemory);
        // rfind with position 0 tests for a prefix: a cut of length 0 must report "empty", and any
        // other cut must begin "truncated at byte" followed by that length.
        EXPECT_EQ(fromFile.rfind(length == 0 ? "empty" : "truncated at byte " + std::to_string(length), 0), 0u)
            << fromFile;
    }
}

TEST(TgaReader, LoadsFromAFileAndReportsWhatCannotBeOpened)
{
    TempDir dir;
    const std::vector<Pixel> original = {0x010203, 0x040506};
    const std::string path = dir.path + "/two.tga";
    ASSERT_TRUE(writeTga(path.c_str(), original.data(), 2, 1));
    int width = 0, height = 0;
    Pixel* pixels = loadTga(path.c_str(), &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(std::vector<Pixel>(pixels, pixels + 2), original);
    delete[] pixels;

    // -7 shows that the width and height outputs are left untouched when loading fails.
    width = height = -7;
    EXPECT_EQ(loadTga((dir.path + "/missing.tga").c_str(), &width, &height), nullptr);
    EXPECT_EQ(loadTga(dir.path.c_str()), nullptr) << "a directory";
    EXPECT_EQ(width, -7) << "the size is reported only on success";
}

// With 7 rows of 9000 pixels, the chunks hold 2, 2, 2 and 1 rows; with 500 rows of 100, they hold
// 218, 218 and 64.
TEST(TgaReader, TheFileReaderPlacesRowsOfEveryChunkAsTheMemoryReaderDoes)
{
    // The file is read 64 KB of rows at a time: 2 rows of 9000 pixels a chunk, 218 rows of 100.
    // Each shape takes several whole chunks and a shorter last one, in every order of rows.
    struct Shape {
        int width, height;
    };
    TempDir dir;
    const std::string path = dir.path + "/tall.tga";
    for (const Shape shape : {Shape{9000, 7}, Shape{100, 500}}) {
        std::vector<Pixel> original(std::size_t(shape.width) * shape.height);
        std::uint32_t seed = 99;
        for (Pixel& p : original) {
            seed = seed * 1664525u + 1013904223u;
            // Shifting right by 8 keeps each pixel within 24 bits, so both readers can be compared
            // with no masking.
            p = seed >> 8;
        }
        for (int descriptor : {0x00, 0x10, 0x20, 0x30}) {
            SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " descriptor 0x" << std::hex
                                            << descriptor);
            TgaWriteOptions options;
            options.descriptor = std::uint8_t(descriptor);
            const Bytes file = encodeTga(original.data(), shape.width, shape.height, options);
            ASSERT_TRUE(writeBytes(path.c_str(), file));
            const Picture fromMemory(file);
            int width = 0, height = 0;
            const std::unique_ptr<Pixel[]> fromFile(loadTga(path.c_str(), &width, &height));
            ASSERT_NE(fromMemory.pixels, nullptr);
            ASSERT_NE(fromFile, nullptr);
            ASSERT_EQ(width, shape.width);
            ASSERT_EQ(height, shape.height);
            // ASSERT stops at the first differing pixel and reports it as x, y from the flat
            // index.
            for (std::size_t i = 0; i < original.size(); ++i)
                ASSERT_EQ(fromFile[i], fromMemory.pixels[i])
                    << "pixel (" << i % shape.width << ", " << i / shape.width << ")";
        }
    }
}

#if GTEST_HAS_DEATH_TEST  // a process to cap: not in WebAssembly
// EXPECT_EXIT runs the block in a child process, so the address-space cap applies there and not to
// the test runner.
TEST(TgaReaderDeathTest, AHugeHeaderIsRefusedWithoutItsMemoryAndAnAllocationFailureIsOnlyARefusal)
{
    // Without a cap, the allocation could succeed, and the test would show nothing.
    if (!canLimitAddressSpace())
        GTEST_SKIP() << "the address space cannot be capped here (AddressSanitizer or an emulator)";
    TempDir dir;
    // 32767x32767 announced on a small file and on one of the size it announces, 3.2 GB of
    // which nothing is on disk.
    const std::string small = dir.path + "/small.tga", sparse = dir.path + "/sparse.tga";
    Bytes file = header(2, 32767, 32767, 24, 0);
    ASSERT_TRUE(writeBytes(sparse.c_str(), file));
    // Extending the file to the announced 18 + 3 * 32767 * 32767 = 3,221,028,885 bytes makes its
    // length pass every check. The pixels then need 4 * 32767 * 32767 bytes, so the allocation
    // under the 64 MB cap must fail and be reported as a refusal.
    ASSERT_EQ(truncate(sparse.c_str(), off_t(18 + 3ull * 32767 * 32767)), 0);
    // Padding the same header out to 1024 bytes gives the small file, which is refused as
    // truncated at byte 1024 of those 3,221,028,885.
    file.resize(1024, 0x42);
    ASSERT_TRUE(writeBytes(small.c_str(), file));
    // 4.3 GB would be needed for the pixels; 64 MB must do, and nothing may end the process.
    EXPECT_EXIT(
        {
            limitAddressSpace(64u << 20);
            std::string needed;
            std::string any;
            std::string cut;
            const bool refused = loadTgaOfSize(sparse.c_str(), 640, 320, needed) == nullptr &&
                                 loadTga(sparse.c_str(), nullptr, nullptr, &any) == nullptr &&
                                 loadTga(small.c_str(), nullptr, nullptr, &cut) == nullptr;
            std::fprintf(stderr, "[%s] [%s] [%s]\n", needed.c_str(), any.c_str(), cut.c_str());
            std::exit(refused ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "^\\[32767x32767 where 640x320 is needed\\] \\[not enough memory for 32767x32767 pixels\\] "
        "\\[truncated at byte 1024 of the 3221028885 it needs\\]");
}
#endif

}  // namespace
