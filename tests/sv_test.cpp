// The SV mesh reader against a hand-made file, files from our writer, and every way a file
// can be cut short or name what it does not have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/sv.h"
#include "assets/sv_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, unsigned v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

// The triangle (0,0,0), (1,0,0), (0,1,0) with the face (0, 1, 2), laid out by hand.
Bytes handMadeTriangle()
{
    Bytes f(80, 0);
    put16(f, 0);  // entry count A
    put16(f, 1);  // count B
    f.insert(f.end(), 6 + 36, 0);
    put16(f, 9), put16(f, 9), put16(f, 9);  // read and ignored
    put16(f, 3);
    for (unsigned v : {0, 0, 0, 1, 0, 0, 0, 1, 0})
        put16(f, v);
    put16(f, 1);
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
    expectVec(m.faceNormals[0], 0, 1, 0);

    SvModel model;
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
    expectVec(loaded.mesh->faceNormals[0], 0, 0, 0);
}

TEST(SvReader, RefusesBadIndicesNegativeEntryCountsAndLeavesThePointerAlone)
{
    struct Case {
        const char* what;
        SvModel model;
        bool ok;
    };
    SvModel last = triangleModel(), outside = triangleModel(), far = triangleModel();
    last.faces = {{2, 1, 0}};
    outside.faces = {{0, 3, 1}};
    far.faces = {{0, 1, 65535}};
    for (const Case& c : {Case{"index n - 1", last, true}, Case{"index n", outside, false},
                          Case{"index 65535", far, false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Loaded(encodeSv(c.model)).ok, c.ok);
    }

    Bytes negative = encodeSv(triangleModel());
    negative[81] = 0xFF;  // A = -256
    Mesh* untouched = reinterpret_cast<Mesh*>(0x1234);
    EXPECT_FALSE(decodeMesh(negative.data(), negative.size(), untouched));
    EXPECT_EQ(untouched, reinterpret_cast<Mesh*>(0x1234));
}

TEST(SvReader, RefusesAFileCutAnywhere)
{
    SvModel m = triangleModel();
    m.entryCount = 1;
    m.vertices.push_back({7, 8, 9});
    m.faces.push_back({3, 2, 1});
    const Bytes file = encodeSv(m);
    ASSERT_TRUE(Loaded(file).ok);
    for (std::size_t length = 0; length < file.size(); ++length) {
        Mesh* untouched = nullptr;
        ASSERT_FALSE(decodeMesh(file.data(), length, untouched)) << "cut to " << length << " of " << file.size();
        ASSERT_EQ(untouched, nullptr);
    }
}

TEST(SvReader, LoadsFromAFileAndReportsWhatCannotBeOpened)
{
    TempDir dir;
    const std::string path = dir.path + "/triangle.sv";
    ASSERT_TRUE(writeSv(path.c_str(), triangleModel()));
    Mesh* mesh = nullptr;
    ASSERT_TRUE(loadMesh(path.c_str(), mesh));
    EXPECT_EQ(mesh->faceCount, 1u);
    freeMesh(mesh);
    mesh = nullptr;
    EXPECT_FALSE(loadMesh((dir.path + "/missing.sv").c_str(), mesh));
    EXPECT_FALSE(loadMesh(dir.path.c_str(), mesh));
    EXPECT_EQ(mesh, nullptr);
}

}  // namespace
