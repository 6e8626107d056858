#pragma once
#include <cstdint>

#include "assets/sv.h"

// What svtool and the generators check in a mesh as the demo reads it.
struct MeshReport {
    Vec3 low{}, high{};                  // bounds, in the demo's axes: x right, y down, z away from the eye
    double radius = 0.0;                 // of the farthest vertex from the origin, which the scenes spin about
    std::uint32_t degenerateFaces = 0;   // no area, so no normal: never drawn
    std::uint32_t duplicateFaces = 0;    // the same three corner positions as an earlier face
    std::uint32_t openEdges = 0;         // edges of one face only: the surface has a hole there
    std::uint32_t tangledEdges = 0;      // edges of more than two faces, or of two wound the same way
    // Enclosed volume of a closed mesh: positive when the faces that face the eye are the
    // ones drawn, negative when the mesh is wound inside out.
    double volume = 0.0;

    bool closed() const { return openEdges == 0 && tangledEdges == 0; }
};

MeshReport analyseMesh(const Mesh& mesh);
