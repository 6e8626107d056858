/*
 * Measures a mesh in one pass over its vertices and one over its faces. The vertex pass gives
 * bounds and radius. The face pass gives area, a share of the signed volume, a sorted triple of
 * corner positions and three direction-tagged edges for each face. Sorting the triples brings
 * identical faces together, and sorting the edges groups every use of one vertex pair, so
 * duplicates, open edges and tangled edges are found by counting neighbours.
 */
#include "generators/mesh_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

using Position = std::array<float, 3>;

// Turns a vertex into an array so corner triples can be sorted and compared element by element.
Position position(const Vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

MeshReport analyseMesh(const Mesh& mesh)
{
    MeshReport report;
    for (std::uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const Vec3& v = mesh.vertices[i];
        // The first vertex seeds both bounds; with no vertices, low and high keep their zero
        // defaults.
        if (i == 0) {
            report.low = report.high = v;
        }
        report.low = {std::min(report.low.x, v.x), std::min(report.low.y, v.y), std::min(report.low.z, v.z)};
        report.high = {std::max(report.high.x, v.x), std::max(report.high.y, v.y), std::max(report.high.z, v.z)};
        report.radius = std::max(report.radius, std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
    }

    struct Edge {
        std::uint32_t low, high;
        bool forward;  // runs from low to high in its face
        bool operator<(const Edge& o) const { return std::tie(low, high, forward) < std::tie(o.low, o.high, o.forward); }
    };
    std::vector<Edge> edges;
    std::vector<std::array<Position, 3>> corners;
    double volume6 = 0.0;
    for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
        const std::uint16_t* face = mesh.faces[f];
        const Vec3 &a = mesh.vertices[face[0]], &b = mesh.vertices[face[1]], &c = mesh.vertices[face[2]];
        const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // A zero cross product means the corners are collinear or coincide; such a face is counted
        // but still has its edges recorded.
        if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0)
            ++report.degenerateFaces;
        // The stored corners run opposite to the file's order, which winds outward faces
        // counter-clockwise; hence the minus.
        volume6 -= double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) +
                   double(a.y) * (double(b.z) * c.x - double(b.x) * c.z) +
                   double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
        std::array<Position, 3> sorted = {position(a), position(b), position(c)};
        // Sorting the three positions removes the effect of the starting corner and of winding, so
        // a face and its reverse count as duplicates.
        std::sort(sorted.begin(), sorted.end());
        corners.push_back(sorted);
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t from = face[k], to = face[(k + 1) % 3];
            // Smaller index first groups both directions of an edge; forward keeps the direction
            // so neighbours wound oppositely can be told apart.
            edges.push_back({std::min(from, to), std::max(from, to), from < to});
        }
    }
    report.volume = volume6 / 6.0;

    std::sort(corners.begin(), corners.end());
    for (std::size_t i = 1; i < corners.size(); ++i)
        if (corners[i] == corners[i - 1])
            ++report.duplicateFaces;

    std::sort(edges.begin(), edges.end());
    for (std::size_t i = 0; i < edges.size();) {
        std::size_t j = i;
        int forward = 0, backward = 0;
        for (; j < edges.size() && edges[j].low == edges[i].low && edges[j].high == edges[i].high; ++j)
            (edges[j].forward ? forward : backward) += 1;
        // A properly shared edge has exactly one use each way; a single use is open, and two uses
        // the same way or three or more uses are tangled.
        if (forward + backward == 1)
            ++report.openEdges;
        else if (forward != 1 || backward != 1)
            ++report.tangledEdges;
        i = j;
    }
    return report;
}
