#include "assets/sv.h"

#include <algorithm>
#include <memory>
#include <new>

#include "assets/byte_reader.h"

// The largest file a mesh can need: 136 bytes of fixed fields, 32767 entries, 65535
// vertices and 65535 faces. Nothing after the last face is read.
static constexpr std::size_t maxSvBytes = 136 + 17 * 32767 + 6 * 65535 + 8 * 65535;

namespace {

template <typename T>
std::unique_ptr<T[]> allocate(std::size_t count, bool& ok)
{
    std::unique_ptr<T[]> block(new (std::nothrow) T[count]);
    ok = ok && block;
    return block;
}

// Where the arrays are in the bytes.
struct SvLayout {
    std::uint32_t vertexCount = 0, faceCount = 0;
    const std::uint8_t* vertexBytes = nullptr;
    const std::uint8_t* faceBytes = nullptr;
};

// Why the bytes hold no usable mesh, or empty when they do: the counts, whether every array
// is complete, whether every face names a vertex the mesh has.
std::string check(const std::uint8_t* data, std::size_t size, SvLayout& layout)
{
    ByteReader in{data, size};
    in.seek(80);
    const int entryCount = std::int16_t(readU16(in));
    const std::uint16_t countB = readU16(in);
    in.skip(6);
    if (!in.failed) {
        // A negative count would mean skipping backwards over what was just read.
        if (entryCount < 0)
            return "negative entry count (" + std::to_string(entryCount) + ")";
        if (countB == 0)
            return "count B is 0";
    }
    in.skip(17 * std::size_t(entryCount));
    in.skip(36);
    in.skip(6);  // three values nobody uses
    layout.vertexCount = readU16(in);
    layout.vertexBytes = in.take(6 * std::size_t(layout.vertexCount));
    layout.faceCount = readU16(in);
    const bool countsKnown = !in.failed;
    layout.faceBytes = in.take(8 * std::size_t(layout.faceCount));
    if (in.failed) {
        if (size == 0)
            return "empty";
        // A count the file ends before reads as 0: the size is exact once the face count is in.
        const std::size_t needed = 136 + 17 * std::size_t(std::max(entryCount, 0)) +
                                   6 * std::size_t(layout.vertexCount) + 8 * std::size_t(layout.faceCount);
        return "ends at byte " + std::to_string(size) + ", before its last face (it needs " +
               (countsKnown ? "" : "at least ") + std::to_string(needed) + ")";
    }
    ByteReader faceIn{layout.faceBytes, 8 * std::size_t(layout.faceCount)};
    for (std::uint32_t f = 0; f < layout.faceCount; ++f) {
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t index = readU16(faceIn);
            if (index >= layout.vertexCount) {  // would index outside the vertices, here and in every frame
                const std::uint32_t n = layout.vertexCount;
                const std::string count = n == 1 ? "is 1 vertex" : "are " + std::to_string(n) + " vertices";
                return "face " + std::to_string(f) + " names vertex " + std::to_string(index) + ", but there " + count;
            }
        }
        faceIn.skip(2);
    }
    return "";
}

}  // namespace

bool decodeMesh(const std::uint8_t* data, std::size_t size, Mesh*& mesh, std::string* reason)
{
    SvLayout layout;
    // Everything is checked before anything is allocated, so a rejected file leaves nothing.
    const std::string problem = check(data, size, layout);
    if (!problem.empty()) {
        if (reason)
            *reason = problem;
        return false;
    }
    const std::uint32_t vertexCount = layout.vertexCount, faceCount = layout.faceCount;

    // Each block sized from the file is had or the mesh is refused: a mesh is worth no crash.
    bool ok = true;
    std::unique_ptr<Mesh> m(new (std::nothrow) Mesh);
    auto vertices = allocate<Vec3>(vertexCount, ok);
    auto projected = allocate<Vec3>(vertexCount, ok);
    auto faces = allocate<std::uint16_t[3]>(faceCount, ok);
    auto faceNormals = allocate<Vec3>(faceCount, ok);
    auto rotatedNormals = allocate<Vec3>(faceCount, ok);
    auto sortKeys = allocate<std::uint32_t>(faceCount, ok);
    auto sortScratch = allocate<std::uint32_t>(faceCount, ok);
    if (!ok || !m) {
        if (reason)
            *reason = "not enough memory for its " + std::to_string(vertexCount) + " vertices and " +
                      std::to_string(faceCount) + " faces";
        return false;
    }

    ByteReader vertexIn{layout.vertexBytes, 6 * std::size_t(vertexCount)};
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const float p = std::int16_t(readU16(vertexIn));
        const float q = std::int16_t(readU16(vertexIn));
        const float s = std::int16_t(readU16(vertexIn));
        vertices[i] = Vec3{p, -s, q};
    }

    ByteReader faceIn{layout.faceBytes, 8 * std::size_t(faceCount)};
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const std::uint16_t i0 = readU16(faceIn);
        const std::uint16_t i1 = readU16(faceIn);
        const std::uint16_t i2 = readU16(faceIn);
        faceIn.skip(2);
        faces[f][0] = i0;
        faces[f][1] = i2;
        faces[f][2] = i1;
    }

    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const Vec3& a = vertices[faces[f][0]];
        Vec3 e1, e2;
        sub(a, vertices[faces[f][1]], e1);
        sub(a, vertices[faces[f][2]], e2);
        cross(e1, e2, faceNormals[f]);
        normalize(faceNormals[f]);
    }

    m->vertexCount = vertexCount;
    m->faceCount = faceCount;
    m->vertices = vertices.release();
    m->projected = projected.release();
    m->faces = faces.release();
    m->faceNormals = faceNormals.release();
    m->rotatedNormals = rotatedNormals.release();
    m->sortKeys = sortKeys.release();
    m->sortScratch = sortScratch.release();
    mesh = m.release();
    return true;
}

bool loadMesh(const char* path, Mesh*& mesh, std::string* reason)
{
    FileBytes file;
    std::string why;
    if (!readFilePrefix(path, maxSvBytes, file, why)) {
        if (reason)
            *reason = why;
        return false;
    }
    return decodeMesh(file.data.get(), file.size, mesh, reason);
}

void freeMesh(Mesh* mesh)
{
    if (!mesh)
        return;
    delete[] mesh->vertices;
    delete[] mesh->faceNormals;
    delete[] mesh->faces;
    delete[] mesh->projected;
    delete[] mesh->rotatedNormals;
    delete[] mesh->sortKeys;
    delete[] mesh->sortScratch;
    delete mesh;
}
