// svtool and what it is built from: the OBJ reader, the polygon triangulator, fitting and
// rounding a model into an SV file, and the mesh checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "assets/sv.h"
#include "assets/sv_writer.h"
#include "generators/mesh_check.h"
#include "generators/model.h"
#include "generators/obj_reader.h"
#include "generators/triangulate.h"
#include "tests/support/subprocess.h"

namespace {

const std::string svtool = std::string(BRINKHOEF_TOOLS_DIR) + "/svtool";

// A unit cube around the origin, its six sides as quads counter-clockwise from outside.
const char* const cubeObj =
    "# cube\n"
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 5 6 7 8\n"   // front, +z: toward the viewer
    "f 2 1 4 3\n"   // back
    "f 4 8 7 3\n"   // top, +y
    "f 1 2 6 5\n"   // bottom
    "f 2 3 7 6\n"   // right
    "f 1 5 8 4\n";  // left

// Writes text as is (binary, so CRLF stays) and returns the path for use in a command line.
std::string write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct LoadedMesh {
    Mesh* mesh = nullptr;
    explicit LoadedMesh(const std::string& path) { loadMesh(path.c_str(), mesh); }
    // Encodes the model and decodes it from memory, so a damaged model reaches analyseMesh without
    // a file.
    explicit LoadedMesh(const SvModel& model)
    {
        const std::vector<std::uint8_t> bytes = encodeSv(model);
        decodeMesh(bytes.data(), bytes.size(), mesh);
    }
    ~LoadedMesh() { freeMesh(mesh); }
    LoadedMesh(const LoadedMesh&) = delete;
    LoadedMesh& operator=(const LoadedMesh&) = delete;
};

// Twice the signed area of triangle t over points: positive when its corners run
// counter-clockwise, so (0,0), (1,0), (0,1) gives 1.
double area2(const std::vector<Point2>& points, const std::array<int, 3>& t)
{
    const Point2 a = points[std::size_t(t[0])], b = points[std::size_t(t[1])], c = points[std::size_t(t[2])];
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

TEST(Triangulate, CoversConcavePolygonsAndHolesWithCounterClockwiseTriangles)
{
    // The ell and the comb are concave; the comb's three teeth mean no triangle may cut across the
    // gaps between them.
    const std::vector<Point2> ell = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}};
    const std::vector<Point2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Point2> hole = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};               // clockwise
    const std::vector<Point2> notch = {{8, 4}, {8, 5}, {9, 5}, {9, 4}};              // a second hole
    const std::vector<Point2> comb = {{0, 0}, {6, 0}, {6, 4}, {5, 4}, {5, 1}, {4, 1}, {4, 4},
                                      {3, 4}, {3, 1}, {2, 1}, {2, 4}, {1, 4}, {1, 1}, {0, 1}};
    const struct {
        const char* name;
        std::vector<Point2> outer;
        std::vector<std::vector<Point2>> holes;
    } cases[] = {
        {"L shape", ell, {}},
        {"comb", comb, {}},
        {"square with a hole", square, {hole}},
        {"square with two holes", square, {hole, notch}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point2> all = c.outer;
        // Twice the area to cover: the outer ring's positive area plus each hole's negative one,
        // so the square with one hole gives 200 − 32 = 168.
        double expected = signedArea2(c.outer);
        std::size_t corners = c.outer.size();
        for (const auto& h : c.holes) {
            all.insert(all.end(), h.begin(), h.end());
            expected += signedArea2(h);  // negative: clockwise
            corners += h.size();
        }
        std::vector<std::array<int, 3>> triangles;
        ASSERT_TRUE(triangulate(c.outer, c.holes, triangles));
        // n corners and h holes make n + 2h − 2 triangles: 4 for the ell, 12 for the comb, 8 for
        // the square with one hole and 14 with two.
        EXPECT_EQ(triangles.size(), corners + 2 * c.holes.size() - 2);
        double covered = 0.0;
        for (const auto& t : triangles) {
            // Every triangle must be counter-clockwise; a flipped one would also throw the covered
            // sum off.
            EXPECT_GT(area2(all, t), 0.0);
            covered += area2(all, t);
        }
        EXPECT_DOUBLE_EQ(covered, expected);
    }
    std::vector<std::array<int, 3>> triangles;
    // Fewer than three points, or three on a line, give no triangulation.
    EXPECT_FALSE(triangulate({{0, 0}, {1, 0}}, {}, triangles)) << "two points";
    EXPECT_FALSE(triangulate({{0, 0}, {1, 0}, {2, 0}}, {}, triangles)) << "no area";
}

TEST(ObjReader, ReadsTheCornerFormsAndTriangulatesPolygons)
{
    // The pentagon's five corners make three triangles and the cube's six quads twelve; a face may
    // come before the vertices it names, and negative indices count back from the last vertex
    // read.
    const struct {
        const char* name;
        const char* text;
        std::size_t vertices, faces;
    } cases[] = {
        {"triangle", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 3, 1},
        {"with texture and normal indices", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3//1\n", 3, 1},
        {"relative indices", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", 3, 1},
        {"a face before its vertices", "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", 3, 1},
        {"comments, groups, CRLF and a w", "# hi\r\no thing\r\nv 0 0 0 1\r\nv 1 0 0\r\nv 0 1 0 # last\r\ns off\r\nf 1 2 3\r\n", 3, 1},
        {"the cube's quads", cubeObj, 8, 12},
        {"a concave pentagon", "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 2 1 0\nv 0 4 0\nf 1 2 3 4 5\n", 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        std::string error;
        ASSERT_TRUE(readObj(c.text, model, error)) << error;
        EXPECT_EQ(model.vertices.size(), c.vertices);
        EXPECT_EQ(model.faces.size(), c.faces);
    }

    // The concave pentagon's triangles keep its winding (+z) and stay inside it: none
    // may span the notch at (2, 1).
    Model pentagon;
    std::string error;
    ASSERT_TRUE(readObj("v 0 0 0\nv 4 0 0\nv 4 4 0\nv 2 1 0\nv 0 4 0\nf 1 2 3 4 5\n", pentagon, error));
    double area = 0.0;
    // The z of each triangle's cross product must be positive, the pentagon's winding; a triangle
    // across the notch at (2, 1) would add area outside it.
    for (const auto& f : pentagon.faces) {
        const auto &a = pentagon.vertices[f[0]], &b = pentagon.vertices[f[1]], &c = pentagon.vertices[f[2]];
        const double z = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        EXPECT_GT(z, 0.0);
        area += z / 2.0;
    }
    // The pentagon's shoelace sum is 0 + 16 − 4 + 8 + 0 = 20, so its area is 10, which the
    // triangles must cover exactly.
    EXPECT_DOUBLE_EQ(area, 10.0);
}

TEST(ObjReader, NamesTheLineAndTheFaultOfBadInput)
{
    std::string manyVertices;
    for (int i = 0; i < 65536; ++i)
        manyVertices += "v 0 0 0\n";
    const struct {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty", "", "no faces"},
        {"vertices only", "v 0 0 0\n", "no faces"},
        {"two numbers", "v 0 0\n", "line 1: a vertex needs three finite numbers"},
        {"not a number", "v 0 x 0\n", "line 1: a vertex"},
        {"infinite", "v 0 inf 0\n", "line 1: a vertex"},
        {"a trailing letter", "v 0 1e3q 0\n", "line 1: a vertex"},
        {"two corners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least three corners"},
        {"index zero", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "line 4: \"0\" is not a vertex number"},
        {"garbage index", "v 0 0 0\nf 1 a 2\n", "\"a\" is not a vertex number"},
        {"index past the end", "v 0 0 0\nv 1 0 0\nv 0 1 0\n\nf 1 2 4\n", "line 5: vertex 4 does not exist (the file has 3)"},
        {"relative before the start", "v 0 0 0\nf -1 -2 -3\n", "line 2: \"-2\" reaches before the first vertex"},
        {"huge index", "v 0 0 0\nf 1 2 99999999999999999999\n", "is not a vertex number"},
        {"too many vertices", manyVertices, "line 65536: more than the 65535 vertices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        std::string error;
        EXPECT_FALSE(readObj(c.text, model, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SvModelFromModel, TurnsTheAxesRoundsAndLeavesOutFacesWithoutArea)
{
    Model model;
    model.vertices = {{1.4, 2.5, 3.5}, {10, 0, 0}, {0, 10, 0}, {5, 5, 0}, {-4.6, 14.6, 0}};
    model.faces = {{0, 1, 2}, {1, 2, 3}, {1, 3, 4}};  // the last two on the line x + y = 10, once rounded
    SvModel sv;
    int dropped = 0;
    std::string error;
    ASSERT_TRUE(toSvModel(model, sv, dropped, error)) << error;
    // p = x, q = -z, s = y; halves go to the even neighbour.
    EXPECT_EQ(sv.vertices[0], (std::array<std::int16_t, 3>{1, -4, 2}));
    EXPECT_EQ(sv.faces.size(), 1u);
    // Vertices 3 and 4 round to (5, 5) and (−5, 15), on the line through (10, 0) and (0, 10), so
    // faces 1 and 2 lose their area and only face 0 is kept.
    EXPECT_EQ(dropped, 2);

    // 40000 is past the 16-bit maximum of 32767.
    model.vertices[0] = {40000, 0, 0};
    EXPECT_FALSE(toSvModel(model, sv, dropped, error));
    EXPECT_NE(error.find("16 bits"), std::string::npos) << error;
}

TEST(FitToRadius, CentresTheBoundingBoxAndScalesTheFarthestVertexToTheRadius)
{
    // The box spans 10..14, 20..23 and 30, centre (12, 21.5, 30); centred, all three vertices lie
    // 2.5 from the origin, so the scale is 2 and vertices 0 and 1 land at x = −4 and 4.
    Model model;
    model.vertices = {{10, 20, 30}, {14, 20, 30}, {10, 23, 30}};
    fitToRadius(model, 5.0);
    double farthest = 0.0;
    for (const auto& v : model.vertices)
        farthest = std::max(farthest, std::hypot(v[0], v[1], v[2]));
    EXPECT_DOUBLE_EQ(farthest, 5.0);
    EXPECT_DOUBLE_EQ(model.vertices[0][0] + model.vertices[1][0], 0.0);
    EXPECT_DOUBLE_EQ(model.vertices[0][1] + model.vertices[2][1], 0.0);
}

TEST(MeshCheck, FindsHolesTwinsFlatFacesAndInsideOutWinding)
{
    Model cube;
    std::string error;
    ASSERT_TRUE(readObj(cubeObj, cube, error));
    // Corners at distance 100 sit at ±57.735 on each axis before toSvModel rounds them.
    fitToRadius(cube, 100.0);
    SvModel sv;
    int dropped = 0;
    ASSERT_TRUE(toSvModel(cube, sv, dropped, error));

    struct Case {
        const char* name;
        SvModel model;
        bool closed;
        int volumeSign;
        std::uint32_t degenerate, duplicate;
    };
    SvModel open = sv, twice = sv, flat = sv, insideOut = sv;
    open.faces.pop_back();
    // The first face again, starting at another corner: the same triangle, counted as a duplicate,
    // and its edges are then shared by three faces, so the mesh is not closed.
    twice.faces.push_back({sv.faces[0][1], sv.faces[0][2], sv.faces[0][0]});
    // Corner 0 twice, so the face has no area.
    flat.faces.push_back({0, 0, 1});
    // Swapping two corners reverses each face's winding; edges still pair up, so the mesh stays
    // closed but its volume turns negative.
    for (auto& f : insideOut.faces)
        std::swap(f[1], f[2]);
    const Case cases[] = {
        {"the cube", sv, true, +1, 0, 0},
        {"a face missing", open, false, 0, 0, 0},
        {"a face twice", twice, false, 0, 0, 1},
        {"a face without area", flat, false, 0, 1, 0},
        {"inside out", insideOut, true, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedMesh m(c.model);
        ASSERT_NE(m.mesh, nullptr);
        const MeshReport r = analyseMesh(*m.mesh);
        EXPECT_EQ(r.closed(), c.closed);
        // The volume's sign is checked only where a case gives one.
        if (c.volumeSign != 0) {
            EXPECT_EQ(r.volume > 0 ? 1 : -1, c.volumeSign);
        }
        EXPECT_EQ(r.degenerateFaces, c.degenerate);
        EXPECT_EQ(r.duplicateFaces, c.duplicate);
    }
}

TEST(Svtool, TurnsAnObjCubeIntoAMeshTheDemoDrawsFromTheFront)
{
    TempDir dir;
    const std::string obj = write(dir.path + "/cube.obj", cubeObj);
    const std::string sv = dir.path + "/cube.sv";
    // Radius 40 puts the cube's corners at 40 / √3 ≈ 23.09 on each axis.
    const ProcessResult made = runProcess({svtool, "from-obj", obj, sv, "--radius", "40"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, sv + ": 8 vertices, 12 faces\n");

    const LoadedMesh m(sv);
    ASSERT_NE(m.mesh, nullptr);
    ASSERT_EQ(m.mesh->vertexCount, 8u);
    ASSERT_EQ(m.mesh->faceCount, 12u);
    for (std::uint32_t i = 0; i < 8; ++i)  // 40 / sqrt(3) = 23.09, rounded
        for (float c : {m.mesh->vertices[i].x, m.mesh->vertices[i].y, m.mesh->vertices[i].z})
            EXPECT_EQ(std::abs(c), 23.0f);
    // At rest the scene draws a face when its normal's z is positive. The OBJ's front
    // (+z, toward whoever looks at the model) is nearest the eye (-z in the demo) and is
    // drawn at full light; its back is not. Its top (+y) is up on screen (-y in the demo).
    int front = 0, back = 0;
    // Each side of the cube is two triangles; a triangle whose corners share z is on the front (z
    // < 0) or the back, and one whose corners share a negative y is on the top.
    for (std::uint32_t f = 0; f < 12; ++f) {
        const std::uint16_t* c = m.mesh->faces[f];
        const Vec3& n = m.mesh->faceNormals[f];
        const float z = m.mesh->vertices[c[0]].z;
        if (z == m.mesh->vertices[c[1]].z && z == m.mesh->vertices[c[2]].z) {
            if (z < 0) {
                ++front;
                EXPECT_FLOAT_EQ(n.z, 1.0f);
            } else {
                ++back;
                EXPECT_FLOAT_EQ(n.z, -1.0f);
            }
        }
        const float y = m.mesh->vertices[c[0]].y;
        if (y == m.mesh->vertices[c[1]].y && y == m.mesh->vertices[c[2]].y && y < 0) {
            EXPECT_FLOAT_EQ(n.y, 1.0f) << "the top: its inward normal points down the screen";
        }
    }
    // Two triangles in front and two behind, so each of those sides kept both halves.
    EXPECT_EQ(front, 2);
    EXPECT_EQ(back, 2);

    const ProcessResult info = runProcess({svtool, "info", sv});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // The radius 39.84 is 23 × √3 ≈ 39.837, the distance of the rounded corners.
    EXPECT_EQ(info.out, sv + ": 8 vertices, 12 faces\n"
                             "bounds: x -23..23, y -23..23, z -23..23 (the demo's axes: x right, y down, z away from the eye)\n"
                             "radius: 39.84 (the farthest vertex from the origin, which the scenes spin about)\n"
                             "degenerate faces: 0 (no area, never drawn)\n"
                             "duplicate faces: 0\n"
                             "surface: closed, wound outward (the faces toward the eye are drawn)\n");
}

TEST(Svtool, AnswersBadInputWithOneLineAndANonzeroStatus)
{
    TempDir dir;
    const std::string cube = write(dir.path + "/cube.obj", cubeObj);
    const std::string bad = write(dir.path + "/bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\n");
    const std::string flat = write(dir.path + "/flat.obj", "v 0 0 0\nv 1 0 0\nv 0 0.001 0\nf 1 2 3\n");
    // 100 zero bytes, which svtool info refuses with "count B is 0".
    const std::string shortSv = write(dir.path + "/short.sv", std::string(100, '\0'));
    const std::string out = dir.path + "/out.sv";
    const struct {
        std::vector<std::string> args;
        int status;
        // Status 2 for a usage or argument error, 1 for a file that cannot be read, converted or
        // written.
        std::string message;
    } cases[] = {
        {{}, 2, "usage: svtool info FILE | svtool from-obj IN.obj OUT.sv --radius R"},
        {{"info"}, 2, "usage:"},
        {{"convert", cube}, 2, "usage:"},
        {{"from-obj", cube, out}, 2, "usage:"},
        {{"from-obj", cube, "--radius", "10"}, 2, "usage:"},
        {{"from-obj", cube, out, "--radius"}, 2, "usage:"},
        {{"from-obj", cube, out, "--radius", "0"}, 2, "--radius wants a number above 0 and at most 32767, not \"0\""},
        {{"from-obj", cube, out, "--radius", "-3"}, 2, "--radius wants"},
        {{"from-obj", cube, out, "--radius", "40000"}, 2, "--radius wants"},
        {{"from-obj", cube, out, "--radius", "inf"}, 2, "--radius wants"},
        {{"from-obj", cube, out, "--radius", "12px"}, 2, "--radius wants"},
        {{"from-obj", dir.path + "/missing.obj", out, "--radius", "10"}, 1, "missing.obj: cannot open"},
        {{"from-obj", bad, out, "--radius", "10"}, 1, "bad.obj: line 3: vertex 3 does not exist (the file has 2)"},
        {{"from-obj", flat, out, "--radius", "1"}, 1, "every face loses its area when rounded"},
        {{"from-obj", cube, dir.path + "/no/such/dir.sv", "--radius", "10"}, 1, "dir.sv: cannot write"},
        {{"info", dir.path + "/missing.sv"}, 1, "missing.sv: not found"},
        {{"info", shortSv}, 1, "short.sv: count B is 0"},
        {{"info", dir.path}, 1, ": a directory, not a file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {svtool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Each case must exit normally with its status, write one line containing the message to
        // stderr and leave stdout empty.
        const ProcessResult r = runProcess(args);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_EQ(r.signal, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
