// The mesh scenes: projection, depth keys, the radix sort, painter's order, lighting and
// the faces that must not be drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "assets/sv.h"
#include "assets/sv_writer.h"
#include "effects/depth_sort.h"
#include "effects/mesh_scene.h"

namespace {

// The colour renderMesh leaves wherever no face covers a pixel; even with no faces it overwrites
// every junk pixel, so tests count pixels that differ from it.
constexpr Pixel clearColour = 0x2F1F3F;

// Model-space (x, y, z) as the file stores it: (p, q, s) = (x, z, -y).
void addVertex(SvModel& model, int x, int y, int z)
{
    // The int16_t casts truncate, so every coordinate a test passes must fit in -32768..32767; the
    // nearest vertex used, z = -32768, just does.
    model.vertices.push_back({std::int16_t(x), std::int16_t(z), std::int16_t(-y)});
}

// Mesh instance 0 or 1 loaded from an SV file built in memory, drawn at demo time 0
// (no rotation) into a window that starts out full of junk.
class MeshRender : public ::testing::Test {
protected:
    // A 256 by 256 row-major window filled with a value unlike clearColour, so a pixel renderMesh
    // never wrote shows up in pixelsNot.
    std::vector<Pixel> window = std::vector<Pixel>(256 * 256, 0xA5C3E1F7);
    // Owned by the fixture, freed in TearDown, and also installed in meshSlots while loaded.
    Mesh* mesh = nullptr;

    // Loops call TearDown between cases to reuse the fixture, and gtest calls it again after the
    // test body, when mesh is already null.
    void TearDown() override
    {
        // Every slot is emptied before the mesh is freed, so no slot keeps pointing at it.
        for (Mesh*& slot : meshSlots)
            slot = nullptr;
        freeMesh(mesh);
        mesh = nullptr;
    }

    // A failed ASSERT here only returns from load, leaving meshSlots untouched, and the failure is
    // still recorded for the test.
    void load(int instance, const SvModel& model)
    {
        // The model goes through encodeSv and back through decodeMesh, so the tests exercise the
        // file format as well as the renderer.
        const std::vector<std::uint8_t> file = encodeSv(model);
        ASSERT_TRUE(decodeMesh(file.data(), file.size(), mesh));
        meshSlots[instance] = mesh;
    }

    // At the default time of 0 the rotation is the identity, as the rotation test checks, so model
    // coordinates map straight to the projection.
    void render(int instance, float time = 0.0f)
    {
        updateMesh(instance, time);
        renderMesh(instance, window.data());
    }

    Pixel at(int x, int y) const { return window[std::size_t(y) * 256 + x]; }

    // Used both to assert that nothing was drawn (0) and to check the exact area of a filled face.
    int pixelsNot(Pixel colour) const
    {
        return int(std::count_if(window.begin(), window.end(), [colour](Pixel p) { return p != colour; }));
    }
};

// From the cases, depth is 2560 + 10·z, and screen offsets from 128 scale by 5 for instance 0 and
// by 2 for instance 1 at depth 2560: (10, -20, 0) goes to 128 + 50 and 128 - 100 = (178, 28). At z
// = 256, depth is 5120, so instance 1 moves (10, 10) by only 10 each way.
TEST_F(MeshRender, ProjectsAboutTheWindowCentre)
{
    const struct {
        int instance;
        int x, y, z;
        float screenX, screenY, depth;
    } cases[] = {
        {0, 0, 0, 0, 128, 128, 2560},
        {1, 0, 0, 0, 128, 128, 2560},
        {0, 10, -20, 0, 178, 28, 2560},
        {1, 10, -20, 0, 148, 88, 2560},
        {0, 0, 0, 256, 128, 128, 5120},
        {1, 10, 10, 256, 138, 138, 5120},  // twice as far: half the size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "instance " << c.instance << ", vertex " << c.x << "," << c.y << "," << c.z);
        SvModel model;
        addVertex(model, c.x, c.y, c.z);
        load(c.instance, model);
        render(c.instance);
        // projected holds floats, compared exactly because every expected value comes out exact.
        EXPECT_EQ(mesh->projected[0].x, c.screenX);
        EXPECT_EQ(mesh->projected[0].y, c.screenY);
        EXPECT_EQ(mesh->projected[0].z, c.depth);
        TearDown();
    }
}

// The key is 65535 minus the depth, taken modulo 65536. For z = -250, depth is 2560 - 2500 = 60,
// giving 65475; for z = 6300, depth is 65560, giving -25, which wraps to 65511.
TEST_F(MeshRender, DepthKeyIsTheWrappedDistanceFromTheFarEnd)
{
    const struct {
        int z;
        std::uint32_t key;
    } cases[] = {
        {0, 62975},      // depth 2560
        {-250, 65475},   // depth 60, near the eye
        {6297, 5},       // depth 65530
        {6300, 65511},   // depth 65560: wraps instead of clamping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        SvModel model;
        addVertex(model, 0, 0, c.z);
        addVertex(model, 1, 0, c.z);
        addVertex(model, 0, 1, c.z);
        // Two faces over the same corners with opposite windings: one faces away, yet both get a
        // key.
        model.faces = {{0, 1, 2}, {2, 1, 0}};
        load(0, model);
        render(0);
        // Each entry holds the depth key in the low 16 bits and the face index above them; equal
        // keys keep face 0 ahead of face 1.
        EXPECT_EQ(mesh->sortScratch[0], c.key | 0u << 16);
        EXPECT_EQ(mesh->sortScratch[1], c.key | 1u << 16);
        TearDown();
    }
}

// sortDepthKeys leaves the sorted result in scratch, sorting on the low 16 bits only; the face
// index in the high half rides along.
TEST(DepthSort, SortsByTheLowSixteenBitsStably)
{
    // 513 is 0x201 and 258 is 0x102: by low byte 513 comes first, by high byte 258 does, so
    // scratch ends 258 then 513.
    std::uint32_t keys[] = {513 | 0u << 16, 258 | 1u << 16};
    std::uint32_t scratch[2];
    sortDepthKeys(keys, scratch, 2);
    EXPECT_EQ(scratch[0], 258 | 1u << 16);
    EXPECT_EQ(scratch[1], 513 | 0u << 16);
    // keys keeps the order of the first pass, by the low byte alone
    EXPECT_EQ(keys[0], 513 | 0u << 16);
    EXPECT_EQ(keys[1], 258 | 1u << 16);

    // 0x103 shares its low byte with the two 3s but sorts after both 5s on its high byte; among
    // equal keys, index order is kept.
    std::uint32_t ties[] = {5 | 0u << 16, 3 | 1u << 16, 5 | 2u << 16, 0x103 | 3u << 16, 3 | 4u << 16};
    std::uint32_t tieScratch[5];
    sortDepthKeys(ties, tieScratch, 5);
    const std::uint32_t expected[] = {3 | 1u << 16, 3 | 4u << 16, 5 | 0u << 16, 5 | 2u << 16, 0x103 | 3u << 16};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tieScratch[i], expected[i]) << i;
}

TEST(DepthSort, MatchesAStableSortOnRandomKeys)
{
    // The sizes cover a single key, both sides of 256, and 65535, the largest count whose index
    // still fits in the high 16 bits.
    for (std::uint32_t count : {1u, 2u, 255u, 256u, 2000u, 65535u}) {
        // Seeding with the count makes each size's keys the same on every run.
        std::mt19937 random(count);
        std::vector<std::uint32_t> keys(count);
        // The 0x0F0F mask leaves only 256 distinct values for small counts, which forces many
        // ties.
        for (std::uint32_t i = 0; i < count; ++i)
            keys[i] = (random() & (count < 300 ? 0x0F0F : 0xFFFF)) | i << 16;  // few values: many ties
        std::vector<std::uint32_t> expected = keys, scratch(count);
        std::stable_sort(expected.begin(), expected.end(),
                         [](std::uint32_t a, std::uint32_t b) { return (a & 0xFFFF) < (b & 0xFFFF); });
        sortDepthKeys(keys.data(), scratch.data(), count);
        ASSERT_EQ(scratch, expected) << count << " keys";
    }
}

// A count of zero must write neither array.
TEST(DepthSort, NoKeysLeavesBothArraysAlone)
{
    std::uint32_t keys[] = {7}, scratch[] = {9};
    sortDepthKeys(keys, scratch, 0);
    EXPECT_EQ(keys[0], 7u);
    EXPECT_EQ(scratch[0], 9u);
}

// faceColour reads meshInstances directly and needs no fixture. Each channel is intensity times
// the instance's multiplier, rounded; the half cases check ties, and the quarter and eighth cases
// round up from just below .5 or above.
TEST(MeshColour, IntensityTimesMultiplierRoundsHalfToEven)
{
    const struct {
        int instance;
        float intensity;
        Pixel colour;
    } cases[] = {
        {0, 1.0f, 0xBF7F7F},    // 191, 127, 127
        {1, 1.0f, 0x8F7FAF},    // 143, 127, 175
        {0, 0.5f, 0x604040},    // 95.5 -> 96, 63.5 -> 64
        {1, 0.5f, 0x484058},    // 71.5 -> 72, 63.5 -> 64, 87.5 -> 88
        {0, 0.25f, 0x302020},   // 47.75, 31.75
        {1, 0.125f, 0x121016},  // 17.875, 15.875, 21.875
    };
    for (const auto& c : cases)
        EXPECT_EQ(faceColour(c.intensity, meshInstances[c.instance]), c.colour)
            << "instance " << c.instance << ", intensity " << c.intensity;
}

// updateMesh writes the shared meshRotation, read here as nine consecutive floats starting at m0.
TEST_F(MeshRender, RotationIsTheIdentityAtTimeZeroAndFollowsTheRates)
{
    for (int instance = 0; instance < meshInstanceCount; ++instance) {
        updateMesh(instance, 0.0f);
        const float* m = &meshRotation.m0;
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m[i], identity[i]);

        const float t = 7.5f;
        const MeshInstance& k = meshInstances[instance];
        Mat3 expected;
        // At t = 7.5 each angle is t times that instance's rate, so the matrix must equal
        // rotationMatrix for those three angles exactly.
        rotationMatrix(expected, t * k.rateX, t * k.rateY, t * k.rateZ);
        updateMesh(instance, t);
        const float* e = &expected.m0;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m[i], e[i]) << "instance " << instance << ", m" << i;
    }
    // Pins the rates: both instances share rateY 0.33 and differ in X and Z.
    const MeshInstance& first = meshInstances[0];
    const MeshInstance& second = meshInstances[1];
    EXPECT_EQ(first.rateX, 1.21f);
    EXPECT_EQ(second.rateX, 0.21f);
    EXPECT_EQ(first.rateZ, 1.01f);
    EXPECT_EQ(second.rateZ, 0.81f);
    EXPECT_EQ(first.rateY, 0.33f);
    EXPECT_EQ(second.rateY, 0.33f);
}

TEST_F(MeshRender, FaceLitHeadOnIsFilledWithTheFullColour)
{
    SvModel model;
    addVertex(model, -10, -10, 0);
    addVertex(model, 10, -10, 0);
    addVertex(model, -10, 10, 0);
    // The winding 0, 2, 1 gives a normal pointing at the viewer, z exactly 1, so the intensity is
    // 1 and the colour is the full multiplier.
    model.faces = {{0, 2, 1}};
    load(1, model);
    ASSERT_EQ(mesh->faceNormals[0].z, 1.0f);
    render(1);
    // Instance 1 projects at scale 2: the corners land on (108, 108), (148, 108), (108, 148).
    EXPECT_EQ(at(108, 108), 0x8F7FAFu);
    // (127, 127) lies just inside the hypotenuse x + y = 256.
    EXPECT_EQ(at(127, 127), 0x8F7FAFu);
    EXPECT_EQ(at(107, 108), clearColour);
    EXPECT_EQ(at(128, 128), clearColour);  // on the hypotenuse: its right side
    // The rows from 108 to 147 hold 40, 39, ..., 1 pixels, which sum to 820 = 40·41/2; pixels on
    // the right and lower edges are left out.
    EXPECT_EQ(pixelsNot(clearColour), 40 * 41 / 2);
}

// A face is skipped when its normal's z is zero or below, including exactly zero, even where its
// projection would cover pixels.
TEST_F(MeshRender, FacesNotTurnedTowardTheViewerAreNotDrawn)
{
    const struct {
        const char* name;
        int vertices[3][3];
        std::uint16_t face[3];
    } cases[] = {
        {"facing away", {{-10, -10, 0}, {10, -10, 0}, {-10, 10, 0}}, {0, 1, 2}},
        // In the plane y = 10: edge-on (normal z exactly 0), yet not degenerate on screen.
        {"edge-on", {{-10, 10, 0}, {10, 10, 0}, {0, 10, 40}}, {0, 1, 2}},
        {"edge-on, other winding", {{-10, 10, 0}, {10, 10, 0}, {0, 10, 40}}, {0, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SvModel model;
        for (const auto& v : c.vertices)
            addVertex(model, v[0], v[1], v[2]);
        model.faces = {{c.face[0], c.face[1], c.face[2]}};
        load(0, model);
        ASSERT_LE(mesh->faceNormals[0].z, 0.0f);
        render(0);
        EXPECT_EQ(pixelsNot(clearColour), 0);
        TearDown();
    }
}

TEST_F(MeshRender, FacesReachingTheEyeAreNotDrawn)
{
    // With depth 2560 + 10·z, z = -256 puts the vertex at depth 0 and -257 at -10; -32768 is the
    // lowest int16.
    for (int nearZ : {-256, -257, -300, -32768}) {
        SCOPED_TRACE(nearZ);
        SvModel model;
        addVertex(model, -10, -10, 0);
        addVertex(model, 10, -10, 0);
        addVertex(model, 0, 10, nearZ);  // at the eye, or behind it
        addVertex(model, 0, 10, 0);
        // The first face reaches the eye; the second, lying flat beside it, must still show.
        model.faces = {{0, 2, 1}, {0, 3, 1}};
        // Face 0 is asserted to face the viewer, so only the near-vertex rule can keep it off
        // screen.
        load(0, model);
        ASSERT_GT(mesh->faceNormals[0].z, 0.0f);
        render(0);
        // At instance 0's scale of 5, the flat face spans (78, 78), (178, 78) and (128, 178), so
        // (128, 110) lies inside it.
        EXPECT_EQ(at(128, 110), 0xBF7F7Fu) << "the face in front";
        EXPECT_EQ(at(128, 60), clearColour) << "no trace of the face through the eye";
        TearDown();
    }
}

// Two overlapping faces that share a depth key, one lit head-on, the other tilted (darker).
TEST_F(MeshRender, EqualDepthsDrawInFaceOrderAndNearerFacesWin)
{
    // The tilted face's corners average to tiltedCentre, so with tiltedCentre equal to flatZ both
    // faces get one key.
    const struct {
        const char* name;
        int tiltedZ;              // the tilted face's corners lie at z - tiltedZ, z + tiltedZ
        int flatZ, tiltedCentre;  // mean z of each face
        bool flatFirst;           // face order in the file
        bool flatOnTop;
    } cases[] = {
        {"same depth, flat face first", 6, 0, 0, true, false},
        {"same depth, tilted face first", 6, 0, 0, false, true},
        {"flat face nearer, drawn first", 6, -20, 0, true, true},
        {"flat face farther, drawn last", 6, 20, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SvModel model;
        addVertex(model, -8, -8, c.flatZ);
        addVertex(model, 8, -8, c.flatZ);
        addVertex(model, 0, 8, c.flatZ);
        addVertex(model, -8, -6, c.tiltedCentre - c.tiltedZ);
        addVertex(model, 8, -6, c.tiltedCentre + c.tiltedZ);
        addVertex(model, 0, 8, c.tiltedCentre);
        const std::array<std::uint16_t, 3> flat = {0, 2, 1}, tilted = {3, 5, 4};
        // The expectations follow painter's order: keys sort ascending, farthest first, ties stay
        // in file order, and a later draw covers an earlier one. So with equal keys the face
        // listed second wins, and a nearer face wins in either order.
        model.faces = c.flatFirst ? std::vector{flat, tilted} : std::vector{tilted, flat};
        load(0, model);
        const int flatIndex = c.flatFirst ? 0 : 1;
        // The flat face's normal z is 1, so it gets the full 0xBF7F7F; the tilted one, between 0
        // and 1, is darker, so the centre's colour shows which face was drawn last.
        ASSERT_EQ(mesh->faceNormals[flatIndex].z, 1.0f);
        ASSERT_GT(mesh->faceNormals[1 - flatIndex].z, 0.0f);
        ASSERT_LT(mesh->faceNormals[1 - flatIndex].z, 1.0f);
        render(0);
        const Pixel flatColour = 0xBF7F7F;
        const Pixel centre = at(128, 128);
        EXPECT_NE(centre, clearColour);
        EXPECT_EQ(centre == flatColour, c.flatOnTop) << std::hex << centre;
        TearDown();
    }
}

TEST_F(MeshRender, NothingButTheClearColourWithoutFaces)
{
    // Covers three empty states for each instance: an empty slot, a mesh with nothing in it, and
    // vertices with no faces.
    for (int instance = 0; instance < meshInstanceCount; ++instance) {
        SCOPED_TRACE(instance);
        render(instance);  // no mesh loaded
        EXPECT_EQ(pixelsNot(clearColour), 0);

        // The junk is refilled before each render, so clearing the window has to happen again each
        // time.
        std::fill(window.begin(), window.end(), 0xA5C3E1F7);
        load(instance, SvModel{});  // no vertices, no faces
        render(instance);
        EXPECT_EQ(pixelsNot(clearColour), 0);
        TearDown();

        std::fill(window.begin(), window.end(), 0xA5C3E1F7);
        SvModel points;
        addVertex(points, 1, 2, 3);
        load(instance, points);  // vertices, no faces
        render(instance);
        EXPECT_EQ(pixelsNot(clearColour), 0);
        TearDown();
    }
}

}  // namespace
