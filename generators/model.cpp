/*
 * Prepares an imported model for the SV format. fitToRadius recentres and rescales the vertices in
 * place. toSvModel then rounds them to 16-bit integers, turns the axes into the demo's frame,
 * checks indices and drops faces that rounding leaves without area. The scale chosen beforehand
 * decides how much detail the rounding keeps.
 */
#include "generators/model.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"

void fitToRadius(Model& model, double radius)
{
    if (model.vertices.empty())
        return;
    // Bounds start at the first vertex, so the loop needs no sentinel values.
    std::array<double, 3> low = model.vertices.front(), high = low;
    for (const auto& v : model.vertices)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], v[k]);
            high[k] = std::max(high[k], v[k]);
        }
    double farthest = 0.0;
    for (auto& v : model.vertices) {
        // Subtracting the box centre: x spanning -1 to 3 has centre 1 and becomes -2 to 2.
        for (int k = 0; k < 3; ++k)
            v[k] -= 0.5 * (low[k] + high[k]);
        farthest = std::max(farthest, std::hypot(v[0], v[1], v[2]));
    }
    // If every vertex sits at the centre, farthest stays zero and the scale would divide by it.
    if (farthest <= 0.0)
        return;
    for (auto& v : model.vertices)
        for (double& c : v)
            c *= radius / farthest;
}

bool toSvModel(const Model& model, SvModel& out, int& dropped, std::string& error)
{
    out = SvModel{};
    dropped = 0;
    if (model.vertices.size() > 65535) {
        error = std::to_string(model.vertices.size()) + " vertices, more than the 65535 an SV file holds";
        return false;
    }
    for (const auto& v : model.vertices) {
        std::array<std::int32_t, 3> r{};
        for (int k = 0; k < 3; ++k) {
            // Written as a negated <= so that a NaN coordinate also fails.
            if (!(std::abs(v[k]) <= 32767.0)) {
                error = "a coordinate does not fit 16 bits";
                return false;
            }
            r[k] = roundToInt(v[k]);
        }
        // Axis turn p = x, q = -z, s = y: the point (1, 2, 3) becomes (1, -3, 2).
        out.vertices.push_back({std::int16_t(r[0]), std::int16_t(-r[2]), std::int16_t(r[1])});
    }
    for (const auto& f : model.faces) {
        for (std::uint32_t i : f)
            if (i >= model.vertices.size()) {
                error = "a face names vertex " + std::to_string(i + 1) + " of " + std::to_string(model.vertices.size());
                return false;
            }
        const auto& a = out.vertices[f[0]];
        const auto& b = out.vertices[f[1]];
        const auto& c = out.vertices[f[2]];
        // Exact: integer coordinates below 2^16, products below 2^34.
        const std::int64_t e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const std::int64_t e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // Equal cross-product terms mean zero area; the test uses the rounded integers, so a
        // sliver that rounding flattens is dropped too.
        const bool flat = e1[1] * e2[2] == e1[2] * e2[1] && e1[2] * e2[0] == e1[0] * e2[2] && e1[0] * e2[1] == e1[1] * e2[0];
        if (flat) {
            ++dropped;
            continue;
        }
        out.faces.push_back({std::uint16_t(f[0]), std::uint16_t(f[1]), std::uint16_t(f[2])});
    }
    if (out.faces.size() > 65535) {
        error = std::to_string(out.faces.size()) + " faces, more than the 65535 an SV file holds";
        return false;
    }
    return true;
}
