#pragma once
#include <array>
#include <cstdint>
#include <vector>

// A mesh as the SV file stores it. The reader turns a vertex (p, q, s) into (p, -s, q) and
// a face (i0, i1, i2) into the corners (i0, i2, i1), whose normal is
// cross(v[i0] - v[i2], v[i0] - v[i1]).
struct SvModel {
    std::vector<std::array<std::int16_t, 3>> vertices;   // p, q, s
    std::vector<std::array<std::uint16_t, 3>> faces;     // i0, i1, i2
    int entryCount = 0;                                  // 17-byte entries before the mesh
    std::uint16_t countB = 1;                            // 0 makes a file readers refuse
};

// The SV file of the model: an 80-byte head, the counts, the entry table and the mesh.
// At most 65535 vertices and faces are representable.
std::vector<std::uint8_t> encodeSv(const SvModel& model);
// The same, written to path. False when the file cannot be written.
bool writeSv(const char* path, const SvModel& model);
