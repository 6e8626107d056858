#pragma once
#include <cstdint>

#include "effects/vecmath.h"

// A triangle mesh as read from an SV file, with the per-frame work arrays of the mesh scenes.
struct Mesh {
    std::uint32_t vertexCount;
    std::uint32_t faceCount;
    Vec3* vertices;              // x = p, y = -s, z = q
    Vec3* faceNormals;
    std::uint16_t (*faces)[3];   // corners (i0, i2, i1) of the file's (i0, i1, i2)
    Vec3* projected;             // written by the mesh scenes every frame
    Vec3* rotatedNormals;
    std::uint32_t* sortKeys;
    std::uint32_t* sortScratch;
};

// Reads path into a new Mesh stored through mesh; false, mesh untouched, when it cannot.
bool loadMesh(const char* path, Mesh*& mesh);
