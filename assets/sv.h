#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/vecmath.h"

// A triangle mesh as read from an SV file, with the per-frame work arrays of the mesh scenes.
// Every array is its own new[] block of exactly its count; every face index is below
// vertexCount.
struct Mesh {
    std::uint32_t vertexCount;
    std::uint32_t faceCount;
    Vec3* vertices;              // x = p, y = -s, z = q of the file's (p, q, s)
    Vec3* faceNormals;           // unit length, or left as is when shorter than 0.00001
    std::uint16_t (*faces)[3];   // corners (i0, i2, i1) of the file's (i0, i1, i2)
    Vec3* projected;             // the rest are written by the mesh scenes every frame
    Vec3* rotatedNormals;
    std::uint32_t* sortKeys;
    std::uint32_t* sortScratch;
};

// Reads path into a new Mesh stored through mesh. False, with mesh untouched and, when
// reason is given, a few words in it, when the file cannot be opened or is not a regular
// file, its count B is 0, its entry count is negative, it ends before its last face, a face
// names a vertex it does not have, or its arrays cannot be allocated.
bool loadMesh(const char* path, Mesh*& mesh, std::string* reason = nullptr);

// The same from a block of bytes already in memory.
bool decodeMesh(const std::uint8_t* data, std::size_t size, Mesh*& mesh, std::string* reason = nullptr);

// Frees a Mesh from loadMesh. The demo keeps its meshes for good; tests and tools use this.
void freeMesh(Mesh* mesh);
