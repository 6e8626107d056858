/*
 * Parses OBJ text line by line into a Model. Comments are cut at '#' and each line is split into
 * words. Vertex lines are stored at once, while face lines become pending faces of one-based
 * indices, with negative indices resolved against the vertices read so far. After the whole text
 * is read, pending faces are checked against the final vertex count, made zero-based, and stored
 * directly or triangulated. The SV limits are enforced during reading, so an oversized file fails
 * at the line that crosses them.
 */
#include "generators/obj_reader.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "generators/triangulate.h"

namespace {

constexpr std::size_t svLimit = 65535;

// Spaces, tabs and carriage returns all separate words and empty words are dropped, so runs of
// blanks and CRLF line ends yield no empty fields.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        if (j > i)
            out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool parseNumber(std::string_view word, double& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    // The whole word must be consumed, so "1.5x" fails; non-finite results are rejected as well.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// The vertex number of one face corner ("7", "7/2", "7//3", "-1/4/4"), as given.
bool parseCorner(std::string_view word, long long& index)
{
    const std::string_view number = word.substr(0, word.find('/'));
    const char* end = number.data() + number.size();
    const auto result = std::from_chars(number.data(), end, index);
    // Only the text before the first slash is read; zero is rejected because counting starts at 1,
    // but the sign is left for the caller to resolve.
    return result.ec == std::errc() && result.ptr == end && !number.empty() && index != 0;
}

// Splits a polygon into triangles that keep its winding: ear clipping in the plane that
// the polygon faces most, or a fan when the polygon is too irregular for that.
void triangulateFace(const Model& model, const std::vector<std::uint32_t>& corners,
                     std::vector<std::array<std::uint32_t, 3>>& out)
{
    double normal[3] = {0, 0, 0};  // Newell's method: robust for non-planar polygons
    // Each edge adds its share of the polygon's projected area on the three axis planes; the
    // largest component picks the plane to flatten into.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& a = model.vertices[corners[i]];
        const auto& b = model.vertices[corners[(i + 1) % corners.size()]];
        normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
        normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
        normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    int drop = 0;
    for (int k = 1; k < 3; ++k)
        if (std::abs(normal[k]) > std::abs(normal[drop]))
            drop = k;
    // The two remaining axes keep cyclic order: dropping z (2) gives u = x and v = y.
    const int u = (drop + 1) % 3, v = (drop + 2) % 3;
    std::vector<Point2> flat;
    for (std::uint32_t c : corners)
        flat.push_back({model.vertices[c][u], model.vertices[c][v]});
    const bool reversed = normal[drop] < 0.0;  // seen from behind in that plane
    // Mirroring x makes a polygon seen from behind read as seen from the front; the triangles
    // still use the original corner indices.
    if (reversed)
        for (Point2& p : flat)
            p.x = -p.x;
    // Ear clipping takes time cubic in the corners at worst; huge polygons get the fan.
    std::vector<std::array<int, 3>> triangles;
    // A zero normal, more than 256 corners or a failed triangulate all fall through to the fan.
    if (normal[drop] != 0.0 && corners.size() <= 256 && triangulate(flat, {}, triangles)) {
        for (const auto& t : triangles)
            out.push_back({corners[static_cast<std::size_t>(t[0])], corners[static_cast<std::size_t>(t[1])],
                           corners[static_cast<std::size_t>(t[2])]});
        return;
    }
    // Fan from corner 0: a pentagon gives (0,1,2), (0,2,3) and (0,3,4).
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        out.push_back({corners[0], corners[i], corners[i + 1]});
}

}  // namespace

bool readObj(std::string_view text, Model& model, std::string& error)
{
    model = Model{};
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // Faces are kept with their corners until every vertex is known: a file may name a
    // vertex that it defines further down.
    struct PendingFace {
        std::size_t line;
        std::vector<long long> corners;
    };
    std::vector<PendingFace> pending;
    std::size_t triangleCount = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string_view> w = words(line);
        if (w.empty())
            continue;
        const std::string at = "line " + std::to_string(lineNumber) + ": ";
        if (w[0] == "v") {
            std::array<double, 3> p{};
            // Accepts the optional w weight but never stores it.
            if (w.size() < 4 || w.size() > 5 || !parseNumber(w[1], p[0]) || !parseNumber(w[2], p[1]) ||
                !parseNumber(w[3], p[2])) {
                error = at + "a vertex needs three finite numbers";
                return false;
            }
            // Checked before the push, so the 65536th vertex fails at its own line.
            if (model.vertices.size() == svLimit) {
                error = at + "more than the 65535 vertices an SV file holds";
                return false;
            }
            model.vertices.push_back(p);
        } else if (w[0] == "f") {
            if (w.size() < 4) {
                error = at + "a face needs at least three corners";
                return false;
            }
            PendingFace face{lineNumber, {}};
            for (std::size_t i = 1; i < w.size(); ++i) {
                long long index = 0;
                if (!parseCorner(w[i], index)) {
                    error = at + "\"" + std::string(w[i]) + "\" is not a vertex number";
                    return false;
                }
                if (index < 0) {  // relative: -1 is the latest vertex
                    // With 10 vertices read, -1 becomes 10 and -10 becomes 1; -11 gives 0 and
                    // fails.
                    index += static_cast<long long>(model.vertices.size()) + 1;
                    if (index < 1) {
                        error = at + "\"" + std::string(w[i]) + "\" reaches before the first vertex";
                        return false;
                    }
                }
                face.corners.push_back(index);
            }
            // A polygon of n corners is counted as n - 2 triangles, the number a fan also
            // produces, so the limit is checked before any triangulation.
            triangleCount += face.corners.size() - 2;
            if (triangleCount > svLimit) {
                error = at + "more than the 65535 triangles an SV file holds";
                return false;
            }
            pending.push_back(std::move(face));
        }
    }
    if (pending.empty()) {
        error = "no faces";
        return false;
    }
    for (const PendingFace& face : pending) {
        std::vector<std::uint32_t> corners;
        for (long long index : face.corners) {
            // Only the upper bound is left to check: negatives were resolved and zero rejected
            // while reading.
            if (index > static_cast<long long>(model.vertices.size())) {
                error = "line " + std::to_string(face.line) + ": vertex " + std::to_string(index) +
                        " does not exist (the file has " + std::to_string(model.vertices.size()) + ")";
                return false;
            }
            corners.push_back(static_cast<std::uint32_t>(index - 1));
        }
        // Triangles are stored as given; their winding and area are not inspected here.
        if (corners.size() == 3)
            model.faces.push_back({corners[0], corners[1], corners[2]});
        else
            triangulateFace(model, corners, model.faces);
    }
    return true;
}
