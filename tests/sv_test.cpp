// The SV mesh reader against a hand-made file, files from our writer, and every way a file
// can be cut short or name what it does not have.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/sv.h"
#include "assets/sv_writer.h"
#include "tests/support/memory_limit.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v as two little-endian bytes, low byte first; only its low 16 bits survive, so 0xBEEF
// gives EF then BE.
void put16(Bytes& out, unsigned v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

// The triangle (0,0,0), (1,0,0), (0,1,0) with the face (0, 1, 2), laid out by hand.
Bytes handMadeTriangle()
{
    // Traced layout: A at 80, B at 82, 42 skipped bytes up to 126, three ignored words up to 132,
    // n at 132, nine vertex words from 134, m at 152 and the face's four words at 154..161, 162
    // bytes in all.
    Bytes f(80, 0);
    put16(f, 0);  // entry count A
    put16(f, 1);  // count B
    f.insert(f.end(), 6 + 36, 0);
    put16(f, 9), put16(f, 9), put16(f, 9);  // read and ignored
    put16(f, 3);
    for (unsigned v : {0, 0, 0, 1, 0, 0, 0, 1, 0})
        put16(f, v);
    put16(f, 1);
    // The fourth word of each face is padding, so the writer test lets those bytes differ.
    for (unsigned i : {0, 1, 2, 0xBEEF})
        put16(f, i);
    return f;
}

SvModel triangleModel()
{
    SvModel m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2}};
    return m;
}

// Decodes a buffer on construction and frees the result at scope exit; freeMesh runs even when
// decoding failed and mesh is still null.
struct Loaded {
    Mesh* mesh = nullptr;
    bool ok = false;
    explicit Loaded(const Bytes& file) { ok = decodeMesh(file.data(), file.size(), mesh); }
    ~Loaded() { freeMesh(mesh); }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
};

void expectVec(const Vec3& v, float x, float y, float z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

TEST(SvReader, MapsVerticesAndCornersAndComputesUnitNormals)
{
    Loaded loaded(handMadeTriangle());
    ASSERT_TRUE(loaded.ok);
    const Mesh& m = *loaded.mesh;
    ASSERT_EQ(m.vertexCount, 3u);
    ASSERT_EQ(m.faceCount, 1u);
    expectVec(m.vertices[0], 0, 0, 0);
    expectVec(m.vertices[1], 1, 0, 0);
    expectVec(m.vertices[2], 0, 0, 1);  // (p, q, s) becomes (p, -s, q)
    EXPECT_EQ(m.faces[0][0], 0);
    EXPECT_EQ(m.faces[0][1], 2);  // the second and third corners trade places
    EXPECT_EQ(m.faces[0][2], 1);
    // The mapped corners (0,0,0), (0,0,1) and (1,0,0), taken in the swapped order, give the edges
    // (0,0,1) and (1,0,0), whose cross product is already the unit vector (0,1,0).
    expectVec(m.faceNormals[0], 0, 1, 0);

    SvModel model;
    // These are signed 16-bit extremes: (1,2,3) becomes (1,-3,2) and (-32768,32767,-1) becomes
    // (-32768,1,32767), so coordinates must be read as signed.
    model.vertices = {{1, 2, 3}, {-32768, 32767, -1}};
    Loaded other(encodeSv(model));
    ASSERT_TRUE(other.ok);
    expectVec(other.mesh->vertices[0], 1, -3, 2);
    expectVec(other.mesh->vertices[1], -32768, 1, 32767);
}

TEST(SvReader, WriterLaysOutTheFileAsTheReaderExpects)
{
    const Bytes written = encodeSv(triangleModel());
    const Bytes hand = handMadeTriangle();
    ASSERT_EQ(written.size(), hand.size());
    // Only the bytes the reader skips may differ: the head, the gaps, the face padding.
    auto skipped = [](std::size_t i) { return i < 80 || (i >= 84 && i < 132) || i >= 160; };
    for (std::size_t i = 0; i < hand.size(); ++i) {
        if (!skipped(i)) {
            EXPECT_EQ(written[i], hand[i]) << "byte " << i;
        }
    }

    SvModel two = triangleModel();
    // Each entry takes 17 bytes, so two entries push n from 132 to 166, and the reader must still
    // find the vertices after them.
    two.entryCount = 2;
    const Bytes file = encodeSv(two);
    EXPECT_EQ(file[166], 3) << "two entries move the vertex count to offset 166";
    EXPECT_EQ(file[167], 0);
    Loaded loaded(file);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.mesh->vertexCount, 3u);
    expectVec(loaded.mesh->faceNormals[0], 0, 1, 0);
}

TEST(SvReader, AcceptsEmptyMeshesAndAnyNonZeroCountB)
{
    struct Case {
        const char* what;
        SvModel model;
        bool ok;
    };
    SvModel noFaces = triangleModel();
    noFaces.faces.clear();
    SvModel nothing;
    SvModel bOne = triangleModel(), bMax = triangleModel(), bZero = triangleModel();
    bMax.countB = 65535;
    bZero.countB = 0;
    SvModel manyEntries = triangleModel();
    // 32767 is the largest value A can hold as a signed 16-bit count, so this is the longest entry
    // table a file can have.
    manyEntries.entryCount = 32767;
    const Case cases[] = {
        {"no faces", noFaces, true},         {"no vertices, no faces", nothing, true},
        {"B = 1", bOne, true},               {"B = 65535", bMax, true},
        {"B = 0 with a valid mesh", bZero, false},
        {"the largest entry table", manyEntries, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded loaded(encodeSv(c.model));
        EXPECT_EQ(loaded.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(loaded.mesh->vertexCount, c.model.vertices.size());
            EXPECT_EQ(loaded.mesh->faceCount, c.model.faces.size());
        }
    }
}

TEST(SvReader, LeavesADegenerateFaceNormalAsComputed)
{
    SvModel m;
    m.vertices = {{5, 5, 5}, {5, 5, 5}, {9, 1, 2}};
    m.faces = {{0, 1, 2}};
    Loaded loaded(encodeSv(m));
    ASSERT_TRUE(loaded.ok);
    // Two equal corners give a zero cross product, and the test expects that zero vector back
    // rather than a normalized one.
    expectVec(loaded.mesh->faceNormals[0], 0, 0, 0);
}

TEST(SvReader, RefusesWhatItCannotUseSayingWhyAndLeavesThePointerAlone)
{
    struct Case {
        const char* what;
        Bytes file;
        std::string reason;  // empty: read
    };
    SvModel last = triangleModel(), outside = triangleModel(), far = triangleModel(), single;
    // With three vertices, index 2 is n - 1, the highest index allowed.
    last.faces = {{2, 1, 0}};
    outside.faces = {{0, 1, 2}, {0, 3, 1}};
    far.faces = {{0, 1, 65535}};
    single.vertices = {{1, 1, 1}};
    single.faces = {{0, 0, 1}};
    SvModel noB = triangleModel();
    noB.countB = 0;
    SvModel entries = triangleModel();
    entries.entryCount = 1;
    Bytes negative = encodeSv(triangleModel());
    // Bytes 80 and 81 hold A little-endian: 0x00 then 0xFF reads as 0xFF00, which is -256 as a
    // signed 16-bit value.
    negative[81] = 0xFF;  // A = -256
    const Bytes triangle = encodeSv(triangleModel());  // n at 132, vertices from 134, m at 152, faces 154..161
    auto cut = [](Bytes b, std::size_t length) {
        b.resize(length);
        return b;
    };
    // The required length grows as more of the file becomes known: 136 while nothing past the head
    // is read, 153 once one 17-byte entry is counted, 154 once three 6-byte vertices and m are
    // counted, and exactly 162 once the face count is read.
    const Case cases[] = {
        {"index n - 1", encodeSv(last), ""},
        {"index n in the second face", encodeSv(outside), "face 1 names vertex 3, but there are 3 vertices"},
        {"index 65535", encodeSv(far), "face 0 names vertex 65535, but there are 3 vertices"},
        {"one vertex", encodeSv(single), "face 0 names vertex 1, but there is 1 vertex"},
        {"B = 0 with a valid mesh", encodeSv(noB), "count B is 0"},
        {"negative entry count", negative, "negative entry count (-256)"},
        {"empty", {}, "empty"},
        {"cut in the head", cut(triangle, 50), "ends at byte 50, before its last face (it needs at least 136)"},
        {"cut in the entry table", cut(encodeSv(entries), 100),
         "ends at byte 100, before its last face (it needs at least 153)"},
        {"cut in the vertices", cut(triangle, 140), "ends at byte 140, before its last face (it needs at least 154)"},
        {"cut in the last face", cut(triangle, 161), "ends at byte 161, before its last face (it needs 162)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This is a sentinel no decode could return, so a refusal that writes the out parameter
        // shows up; it is freed only when decoding succeeded.
        Mesh* untouched = reinterpret_cast<Mesh*>(0x1234);
        std::string reason;
        const bool ok = decodeMesh(c.file.data(), c.file.size(), untouched, &reason);
        EXPECT_EQ(ok, c.reason.empty());
        EXPECT_EQ(reason, c.reason);
        if (ok)
            freeMesh(untouched);
        else
            EXPECT_EQ(untouched, reinterpret_cast<Mesh*>(0x1234));
    }
}

TEST(SvReader, RefusesAFileCutAnywhere)
{
    SvModel m = triangleModel();
    // One entry, a fourth vertex and a second face put every region of the layout in the file, so
    // the loop cuts inside each of them.
    m.entryCount = 1;
    m.vertices.push_back({7, 8, 9});
    m.faces.push_back({3, 2, 1});
    const Bytes file = encodeSv(m);
    ASSERT_TRUE(Loaded(file).ok);
    for (std::size_t length = 0; length < file.size(); ++length) {
        Mesh* untouched = nullptr;
        std::string reason;
        ASSERT_FALSE(decodeMesh(file.data(), length, untouched, &reason))
            << "cut to " << length << " of " << file.size();
        ASSERT_EQ(untouched, nullptr);
        const std::string start = length == 0 ? "empty" : "ends at byte " + std::to_string(length) + ", ";
        // rfind from position 0 matches only at the start, so this is a prefix test: "empty" for
        // length 0, otherwise the cut length itself.
        EXPECT_EQ(reason.rfind(start, 0), 0u) << reason;
    }
}

TEST(SvReader, LoadsFromAFileAndSaysWhatCannotBeOpened)
{
    TempDir dir;
    const std::string path = dir.path + "/triangle.sv";
    ASSERT_TRUE(writeSv(path.c_str(), triangleModel()));
    Mesh* mesh = nullptr;
    ASSERT_TRUE(loadMesh(path.c_str(), mesh));
    EXPECT_EQ(mesh->faceCount, 1u);
    freeMesh(mesh);
    // mesh is reset so the last check can show that none of the three failed loads below wrote to
    // it.
    mesh = nullptr;
    std::string missing, folder, bad;
    EXPECT_FALSE(loadMesh((dir.path + "/missing.sv").c_str(), mesh, &missing));
    EXPECT_EQ(missing, "not found");
    EXPECT_FALSE(loadMesh(dir.path.c_str(), mesh, &folder));
    EXPECT_EQ(folder, "a directory, not a file");
    SvModel noB = triangleModel();
    noB.countB = 0;
    ASSERT_TRUE(writeSv(path.c_str(), noB));
    EXPECT_FALSE(loadMesh(path.c_str(), mesh, &bad));
    EXPECT_EQ(bad, "count B is 0") << "the file's own reason comes through";
    EXPECT_EQ(mesh, nullptr);
}

#if GTEST_HAS_DEATH_TEST  // a process to cap: not in WebAssembly
TEST(SvReaderDeathTest, AMeshTooLargeForTheMemoryThereIsIsOnlyARefusal)
{
    if (!canLimitAddressSpace())
        GTEST_SKIP() << "the address space cannot be capped here (AddressSanitizer or an emulator)";
    SvModel largest;
    // 65535 is the most a 16-bit count allows; the file is 136 + 65535 × 6 + 65535 × 8 = 917626
    // bytes.
    largest.vertices.assign(65535, {1, 2, 3});
    largest.faces.assign(65535, {0, 1, 2});
    const Bytes file = encodeSv(largest);  // 0.9 MB, and 3.6 MB of arrays to read it into
    TempDir dir;
    const std::string path = dir.path + "/largest.sv";
    ASSERT_TRUE(writeSv(path.c_str(), largest));
    // A child started afresh: a forked one would inherit whatever earlier tests freed into the
    // heap, which the cap does not count and which could hold the whole mesh.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style re-runs the test binary, so the child builds the file and writes the
    // path again before the cap is set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The cap is 512u << 10 = 524288 bytes. The child exits with 0 only if both the in-memory and
    // the file load refuse and mesh stays null, and it prints both reasons for the pattern below.
    EXPECT_EXIT(
        {
            limitAddressSpace(512u << 10);
            Mesh* mesh = nullptr;
            std::string fromMemory;
            std::string fromFile;
            const bool refused = !decodeMesh(file.data(), file.size(), mesh, &fromMemory) &&
                                 !loadMesh(path.c_str(), mesh, &fromFile) && mesh == nullptr;
            std::fprintf(stderr, "[%s] [%s]\n", fromMemory.c_str(), fromFile.c_str());
            std::exit(refused ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        // The file's bytes may still fit where its arrays do not.
        "^\\[not enough memory for its 65535 vertices and 65535 faces\\] "
        "\\[not enough memory (to read it|for its 65535 vertices and 65535 faces)\\]");
    // Restores the style read before, so later death tests keep the style they were configured
    // with.
    GTEST_FLAG_SET(death_test_style, style);
}
#endif

}  // namespace
