#include "assets/sv.h"

#include "assets/byte_reader.h"

// The largest file a mesh can need: 136 bytes of fixed fields, 32767 entries, 65535
// vertices and 65535 faces. Nothing after the last face is read.
static constexpr std::size_t maxSvBytes = 136 + 17 * 32767 + 6 * 65535 + 8 * 65535;

bool decodeMesh(const std::uint8_t* data, std::size_t size, Mesh*& mesh)
{
    ByteReader in{data, size};
    in.seek(80);
    const int entryCount = std::int16_t(readU16(in));
    const std::uint16_t countB = readU16(in);
    in.skip(6);
    // A negative count would mean skipping backwards over what was just read.
    if (entryCount < 0 || countB == 0)
        return false;
    in.skip(17 * std::size_t(entryCount));
    in.skip(36);
    in.skip(6);  // three values nobody uses
    const std::uint32_t vertexCount = readU16(in);
    const std::uint8_t* vertexBytes = in.take(6 * std::size_t(vertexCount));
    const std::uint32_t faceCount = readU16(in);
    const std::uint8_t* faceBytes = in.take(8 * std::size_t(faceCount));
    if (in.failed)
        return false;

    // Everything is checked before anything is allocated, so a rejected file leaves nothing.
    ByteReader faceIn{faceBytes, 8 * std::size_t(faceCount)};
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        for (int k = 0; k < 3; ++k)
            if (readU16(faceIn) >= vertexCount)
                return false;  // would index outside the vertices, here and in every frame
        faceIn.skip(2);
    }

    Mesh* m = new Mesh;
    m->vertexCount = vertexCount;
    m->faceCount = faceCount;
    m->vertices = new Vec3[vertexCount];
    m->projected = new Vec3[vertexCount];
    ByteReader vertexIn{vertexBytes, 6 * std::size_t(vertexCount)};
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const float p = std::int16_t(readU16(vertexIn));
        const float q = std::int16_t(readU16(vertexIn));
        const float s = std::int16_t(readU16(vertexIn));
        m->vertices[i] = Vec3{p, -s, q};
    }

    m->faces = new std::uint16_t[faceCount][3];
    faceIn = ByteReader{faceBytes, 8 * std::size_t(faceCount)};
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const std::uint16_t i0 = readU16(faceIn);
        const std::uint16_t i1 = readU16(faceIn);
        const std::uint16_t i2 = readU16(faceIn);
        faceIn.skip(2);
        m->faces[f][0] = i0;
        m->faces[f][1] = i2;
        m->faces[f][2] = i1;
    }

    m->faceNormals = new Vec3[faceCount];
    m->rotatedNormals = new Vec3[faceCount];
    for (std::uint32_t f = 0; f < faceCount; ++f) {
        const Vec3& a = m->vertices[m->faces[f][0]];
        Vec3 e1, e2;
        sub(a, m->vertices[m->faces[f][1]], e1);
        sub(a, m->vertices[m->faces[f][2]], e2);
        cross(e1, e2, m->faceNormals[f]);
        normalize(m->faceNormals[f]);
    }

    m->sortKeys = new std::uint32_t[faceCount];
    m->sortScratch = new std::uint32_t[faceCount];
    mesh = m;
    return true;
}

bool loadMesh(const char* path, Mesh*& mesh)
{
    FileBytes file;
    if (!readFilePrefix(path, maxSvBytes, file))
        return false;
    return decodeMesh(file.data.get(), file.size, mesh);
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
