#include "effects/mesh_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/rounding.h"
#include "base/unusable_file.h"
#include "effects/depth_sort.h"
#include "effects/rasteriser.h"

const MeshInstance meshInstances[meshInstanceCount] = {
    {DataFile::feto2, 1.21f, 0.33f, 1.01f, 5.0f, 191.0f, 127.0f, 127.0f},
    {DataFile::mesh26, 0.21f, 0.33f, 0.81f, 2.0f, 143.0f, 127.0f, 175.0f},
};

Mesh* meshSlots[meshInstanceCount];
Mat3 meshRotation;

namespace {

constexpr int windowSize = 256;

// Where faces were filled, strip by strip of the window's rows: per strip the columns the
// faces reaching into it cover, which follows the mesh's outline closely enough for the
// present to leave most of the clear background alone.
constexpr int stripRows = 8;
constexpr int stripCount = windowSize / stripRows;
struct Outline {
    PictureArea strips[stripCount];
};

// Per instance, the outline of its last render's faces, and what that render changed.
Outline facesDrawn[meshInstanceCount];
AreaList lastChanged[meshInstanceCount];

constexpr Pixel clearColour = 0x002F1F3F;
constexpr double eyeDistance = 256.0;
constexpr double depthScale = 10.0;
constexpr double oneThird = 0.33333334f;  // the float nearest 1/3, as the keys are defined
// The depth a vertex gets when it sits nearestEyeDistance in front of the eye.
constexpr float nearestDepth = float(nearestEyeDistance * depthScale);

void project(const Mesh& mesh, float scale)
{
    for (std::uint32_t i = 0; i < mesh.vertexCount; ++i) {
        Vec3 r;
        transform(meshRotation, mesh.vertices[i], r);
        const double distance = double(r.z) + eyeDistance;
        Vec3& p = mesh.projected[i];
        p.x = float(double(r.x) * 256.0 / distance * scale + 128.0);
        p.y = float(double(r.y) * 256.0 / distance * scale + 128.0);
        p.z = float(distance * depthScale);
    }
}

// Rotated normals and sort keys: depth key in bits 0..15 (larger is nearer), face index
// above. The key wraps in 16 bits rather than clamping, so extreme depths sort wrongly
// but harmlessly.
void keyFaces(const Mesh& mesh)
{
    for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
        transform(meshRotation, mesh.faceNormals[f], mesh.rotatedNormals[f]);
        const std::uint16_t* corners = mesh.faces[f];
        const double depthSum = double(mesh.projected[corners[0]].z) + mesh.projected[corners[1]].z +
                                mesh.projected[corners[2]].z;
        const std::int32_t key = roundToInt(65535.0 - depthSum * oneThird);
        mesh.sortKeys[f] = (std::uint32_t(key) & 0xFFFFu) | (f << 16);
    }
}

// The window pixels a fill of tri may write: its box, a pixel wider on each side for the
// rounding of the edge walks, inside the window.
PictureArea reachOf(const Triangle2D& tri)
{
    const float xs[] = {tri.x0, tri.x1, tri.x2}, ys[] = {tri.y0, tri.y1, tri.y2};
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(xs[k]) || !std::isfinite(ys[k]))
            return {};  // such a triangle draws nothing
    // Clamped while a float: a corner may lie far outside the int range.
    const auto column = [](float v) { return int(std::clamp(std::floor(v), -2.0f, float(windowSize) + 2)); };
    const int left = column(std::min({xs[0], xs[1], xs[2]})) - 1, right = column(std::max({xs[0], xs[1], xs[2]})) + 2;
    const int top = column(std::min({ys[0], ys[1], ys[2]})) - 1, bottom = column(std::max({ys[0], ys[1], ys[2]})) + 2;
    return clipArea({left, top, right - left, bottom - top}, {0, 0, windowSize, windowSize});
}

// Adds what a fill may write to the outline.
void addToOutline(Outline& outline, const PictureArea& reach)
{
    if (reach.empty())
        return;
    for (int s = reach.y / stripRows; s <= (reach.y + reach.height - 1) / stripRows; ++s) {
        const PictureArea strip{0, s * stripRows, windowSize, stripRows};
        outline.strips[s] = boundingArea(outline.strips[s], clipArea(reach, strip));
    }
}

// Returns the outline of the filled faces.
Outline drawFaces(const Mesh& mesh, const MeshInstance& instance, Pixel* effectWindow)
{
    Outline drawn;
    const Vec3 light = {0.0f, 0.0f, 1.0f};
    for (std::uint32_t k = 0; k < mesh.faceCount; ++k) {
        const std::uint32_t f = mesh.sortScratch[k] >> 16;
        const Vec3& a = mesh.projected[mesh.faces[f][0]];
        const Vec3& b = mesh.projected[mesh.faces[f][1]];
        const Vec3& c = mesh.projected[mesh.faces[f][2]];
        const float intensity = float(dot(mesh.rotatedNormals[f], light));
        if (!(intensity > 0.0f))
            continue;  // facing away, or edge-on
        if (!(a.z > nearestDepth && b.z > nearestDepth && c.z > nearestDepth))
            continue;  // a corner at or behind the eye
        const Triangle2D tri = {a.x, a.y, b.x, b.y, c.x, c.y};
        fillTriangle(tri, faceColour(intensity, instance), effectWindow, windowSize, windowSize);
        addToOutline(drawn, reachOf(tri));
    }
    return drawn;
}

}  // namespace

Pixel faceColour(float intensity, const MeshInstance& instance)
{
    const Pixel red = Pixel(roundToInt(double(intensity) * instance.red)) & 0xFF;
    const Pixel green = Pixel(roundToInt(double(intensity) * instance.green)) & 0xFF;
    const Pixel blue = Pixel(roundToInt(double(intensity) * instance.blue)) & 0xFF;
    return red << 16 | green << 8 | blue;
}

void loadMeshInstance(int instance)
{
    const std::string file = dataPath(meshInstances[instance].file);
    std::string reason;
    if (!loadMesh(file.c_str(), meshSlots[instance], &reason))
        reportUnusableFile(file.c_str(), reason);
}

void updateMesh(int instance, float timeSeconds)
{
    const MeshInstance& m = meshInstances[instance];
    rotationMatrix(meshRotation, timeSeconds * m.rateX, timeSeconds * m.rateY, timeSeconds * m.rateZ);
}

void renderMesh(int instance, Pixel* effectWindow)
{
    for (int i = 0; i < windowSize * windowSize; ++i)
        effectWindow[i] = clearColour;  // whole words: the fourth byte becomes 0
    Outline drawn;
    if (const Mesh* mesh = meshSlots[instance]) {
        project(*mesh, meshInstances[instance].scale);
        keyFaces(*mesh);
        sortDepthKeys(mesh->sortKeys, mesh->sortScratch, mesh->faceCount);
        drawn = drawFaces(*mesh, meshInstances[instance], effectWindow);
    }
    // The clear takes the faces away from where they were, and they come where they are.
    lastChanged[instance].clear();
    for (int s = 0; s < stripCount; ++s)
        lastChanged[instance].add(boundingArea(facesDrawn[instance].strips[s], drawn.strips[s]));
    facesDrawn[instance] = drawn;
}

std::span<const PictureArea> meshRenderChanged(int instance)
{
    return lastChanged[instance].areas();
}
