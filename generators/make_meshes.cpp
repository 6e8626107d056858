// Makes the two meshes of the mesh scenes: make_meshes FONT.ttf OUT_26.sv OUT_FETO2.sv
// 26.sv: the number 26 in the demo's own font, extruded into a solid slab.
// feto2.sv: a curled-up creature, a ribbed tube with a big round head that coils inward
// to a pointed tail.
// Both are wound so that the demo draws the faces that face the eye, and both are checked
// after rounding: closed, no face without area, no face twice.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "base/rounding.h"
#include "generators/mesh_check.h"
#include "generators/model.h"
#include "generators/triangulate.h"

namespace {

// Scale 2 in the scene: a radius of 55 fills most of the 256 x 256 window, and the slab's
// front stays 200 units clear of the eye at any turn.
constexpr double numberRadius = 55.0;
constexpr double numberHalfDepth = 6.0;
// Scale 5 in the scene: one unit is five pixels, so the creature is built coarse.
constexpr double curlRadius = 22.0;

using Contour = std::vector<Point2>;

struct OutlineWalk {
    std::vector<Contour> contours;
    Point2 pen{};
    double step = 1.0;  // font units between points on a curve

    void curveTo(int pieces, auto point)
    {
        for (int i = 1; i <= pieces; ++i)
            contours.back().push_back(point(double(i) / pieces));
    }
    int piecesFor(double length) const { return std::clamp(static_cast<int>(std::ceil(length / step)), 1, 24); }
};

Point2 toPoint(const FT_Vector* v) { return {double(v->x), double(v->y)}; }

int moveTo(const FT_Vector* to, void* user)
{
    auto* walk = static_cast<OutlineWalk*>(user);
    walk->contours.emplace_back();
    walk->pen = toPoint(to);
    walk->contours.back().push_back(walk->pen);
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    auto* walk = static_cast<OutlineWalk*>(user);
    walk->pen = toPoint(to);
    walk->contours.back().push_back(walk->pen);
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* walk = static_cast<OutlineWalk*>(user);
    const Point2 a = walk->pen, b = toPoint(control), c = toPoint(to);
    const double length = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y);
    walk->curveTo(walk->piecesFor(length), [&](double t) {
        const double s = 1.0 - t;
        return Point2{s * s * a.x + 2 * s * t * b.x + t * t * c.x, s * s * a.y + 2 * s * t * b.y + t * t * c.y};
    });
    walk->pen = c;
    return 0;
}

int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
{
    auto* walk = static_cast<OutlineWalk*>(user);
    const Point2 a = walk->pen, b = toPoint(control1), c = toPoint(control2), d = toPoint(to);
    const double length = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y) +
                          std::hypot(d.x - c.x, d.y - c.y);
    walk->curveTo(walk->piecesFor(length), [&](double t) {
        const double s = 1.0 - t;
        const double k0 = s * s * s, k1 = 3 * s * s * t, k2 = 3 * s * t * t, k3 = t * t * t;
        return Point2{k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x, k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y};
    });
    walk->pen = d;
    return 0;
}

// The flattened outline of one character in font units, moved right by offset.
bool glyphContours(FT_Face face, char character, double offset, double step, std::vector<Contour>& out,
                   double& advance)
{
    if (FT_Load_Char(face, static_cast<FT_ULong>(character), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    OutlineWalk walk;
    walk.step = step;
    FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &walk) != 0)
        return false;
    for (Contour& c : walk.contours) {
        for (Point2& p : c)
            p.x += offset;
        out.push_back(std::move(c));
    }
    advance = double(face->glyph->metrics.horiAdvance);
    return true;
}

double cross(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Drops repeated points and points on the straight line between their neighbours, which
// rounding leaves behind; either would give a face without area.
void tidy(Contour& c)
{
    bool changed = true;
    while (changed && c.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < c.size() && c.size() >= 3; ++i) {
            const Point2 a = c[(i + c.size() - 1) % c.size()], b = c[i], n = c[(i + 1) % c.size()];
            if ((a.x == b.x && a.y == b.y) || cross(a, b, n) == 0.0) {
                c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            }
        }
    }
}

bool insideContour(Point2 p, const Contour& c)
{
    bool inside = false;
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
        if ((c[i].y > p.y) != (c[j].y > p.y) && p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
            inside = !inside;
    return inside;
}

bool segmentsCross(Point2 a, Point2 b, Point2 c, Point2 d)
{
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    const bool straddle = ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
    auto within = [](Point2 p, Point2 s, Point2 t) {
        return std::min(s.x, t.x) <= p.x && p.x <= std::max(s.x, t.x) && std::min(s.y, t.y) <= p.y &&
               p.y <= std::max(s.y, t.y);
    };
    return straddle || (d1 == 0 && within(a, c, d)) || (d2 == 0 && within(b, c, d)) || (d3 == 0 && within(c, a, b)) ||
           (d4 == 0 && within(d, a, b));
}

// Rounding must not have made contours cross or touch: only neighbouring edges may meet,
// at their shared point.
bool contoursAreSimple(const std::vector<Contour>& contours)
{
    struct Edge {
        std::size_t contour, index;
        Point2 a, b;
    };
    std::vector<Edge> edges;
    for (std::size_t c = 0; c < contours.size(); ++c)
        for (std::size_t i = 0; i < contours[c].size(); ++i)
            edges.push_back({c, i, contours[c][i], contours[c][(i + 1) % contours[c].size()]});
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const Edge &e = edges[i], &f = edges[j];
            if (e.contour == f.contour) {
                const std::size_t n = contours[e.contour].size();
                if ((e.index + 1) % n == f.index || (f.index + 1) % n == e.index)
                    continue;
            }
            if (segmentsCross(e.a, e.b, f.a, f.b))
                return false;
        }
    return true;
}

bool makeNumber(const char* fontPath, Model& model, std::string& error)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType does not start";
        return false;
    }
    if (FT_New_Face(library, fontPath, 0, &face) != 0) {
        FT_Done_FreeType(library);
        error = std::string("cannot read the font ") + fontPath;
        return false;
    }
    // A first pass at a guessed scale finds the real one; the second flattens the curves
    // into pieces about two units long at that scale.
    std::vector<Contour> contours;
    double scale = 0.08;
    Point2 centre{};
    for (int pass = 0; pass < 2; ++pass) {
        contours.clear();
        double advance = 0.0, unused = 0.0;
        const double step = 2.2 / scale;
        if (!glyphContours(face, '2', 0.0, step, contours, advance)) {
            error = "the font has no outline for 2";
            break;
        }
        double right2 = -1e9;
        for (const Contour& c : contours)
            for (Point2 p : c)
                right2 = std::max(right2, p.x);
        std::vector<Contour> six;
        if (!glyphContours(face, '6', 0.0, step, six, unused)) {
            error = "the font has no outline for 6";
            break;
        }
        double left6 = 1e9;
        for (const Contour& c : six)
            for (Point2 p : c)
                left6 = std::min(left6, p.x);
        // Side by side at the font's spacing, but never overlapping: coplanar overlapping
        // faces would fight in the depth sort.
        const double offset = std::max(advance, right2 - left6 + 40.0);
        for (Contour& c : six) {
            for (Point2& p : c)
                p.x += offset;
            contours.push_back(std::move(c));
        }
        Point2 low{1e9, 1e9}, high{-1e9, -1e9};
        for (const Contour& c : contours)
            for (Point2 p : c) {
                low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y)};
            }
        centre = {0.5 * (low.x + high.x), 0.5 * (low.y + high.y)};
        double farthest = 0.0;
        for (const Contour& c : contours)
            for (Point2 p : c)
                farthest = std::max(farthest, std::hypot(p.x - centre.x, p.y - centre.y));
        scale = std::sqrt(numberRadius * numberRadius - numberHalfDepth * numberHalfDepth) / farthest;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!error.empty())
        return false;

    for (Contour& c : contours) {
        for (Point2& p : c)
            p = {double(roundToInt((p.x - centre.x) * scale)), double(roundToInt((p.y - centre.y) * scale))};
        tidy(c);
    }
    std::erase_if(contours, [](const Contour& c) { return c.size() < 3; });
    if (!contoursAreSimple(contours)) {
        error = "the outline crosses itself once rounded";
        return false;
    }
    // Outer contours counter-clockwise, holes (inside an odd number of others) clockwise.
    std::vector<bool> isHole(contours.size());
    for (std::size_t i = 0; i < contours.size(); ++i) {
        int around = 0;
        for (std::size_t j = 0; j < contours.size(); ++j)
            if (i != j && insideContour(contours[i][0], contours[j]))
                ++around;
        isHole[i] = around % 2 == 1;
        if ((signedArea2(contours[i]) > 0) == isHole[i])
            std::reverse(contours[i].begin(), contours[i].end());
    }

    // Two vertices per outline point: front (toward the viewer) and back.
    std::vector<std::uint32_t> first(contours.size());  // where each contour's points start
    for (std::size_t c = 0; c < contours.size(); ++c) {
        first[c] = static_cast<std::uint32_t>(model.vertices.size());
        for (Point2 p : contours[c])
            model.vertices.push_back({p.x, p.y, numberHalfDepth});
    }
    const auto frontCount = static_cast<std::uint32_t>(model.vertices.size());
    for (std::uint32_t i = 0; i < frontCount; ++i) {
        auto v = model.vertices[i];
        v[2] = -numberHalfDepth;
        model.vertices.push_back(v);
    }

    for (std::size_t outer = 0; outer < contours.size(); ++outer) {
        if (isHole[outer])
            continue;
        std::vector<Contour> holes;
        std::vector<std::size_t> holeIds;
        for (std::size_t h = 0; h < contours.size(); ++h)
            if (isHole[h] && insideContour(contours[h][0], contours[outer])) {
                holes.push_back(contours[h]);
                holeIds.push_back(h);
            }
        std::vector<std::array<int, 3>> triangles;
        if (!triangulate(contours[outer], holes, triangles)) {
            error = "the outline cannot be triangulated";
            return false;
        }
        // Triangle corners count through the outer contour, then each hole in order.
        auto vertexOf = [&](int k) {
            std::size_t local = static_cast<std::size_t>(k);
            if (local < contours[outer].size())
                return first[outer] + static_cast<std::uint32_t>(local);
            local -= contours[outer].size();
            for (std::size_t h = 0; h < holeIds.size(); ++h) {
                if (local < contours[holeIds[h]].size())
                    return first[holeIds[h]] + static_cast<std::uint32_t>(local);
                local -= contours[holeIds[h]].size();
            }
            return std::uint32_t(0);
        };
        for (const auto& t : triangles) {
            const std::uint32_t a = vertexOf(t[0]), b = vertexOf(t[1]), c = vertexOf(t[2]);
            model.faces.push_back({a, b, c});                                         // front
            model.faces.push_back({a + frontCount, c + frontCount, b + frontCount});  // back
        }
    }
    for (std::size_t c = 0; c < contours.size(); ++c) {
        const auto n = static_cast<std::uint32_t>(contours[c].size());
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t a = first[c] + i, b = first[c] + (i + 1) % n;
            model.faces.push_back({a, a + frontCount, b + frontCount});
            model.faces.push_back({a, b + frontCount, b});
        }
    }
    return true;
}

using Vec = std::array<double, 3>;

Vec operator+(Vec a, Vec b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec operator-(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec operator*(Vec a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
double dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec crossVec(Vec a, Vec b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
Vec unit(Vec a) { return a * (1.0 / std::sqrt(dot(a, a))); }

constexpr int curlSides = 10;
constexpr int curlRings = 32;          // along the body, evenly spaced: about two units apart
constexpr double curlTurn = 2.05 * std::numbers::pi;

// The spine: a spiral that tightens inward and rises toward the viewer as it goes, so
// that the coils clear each other.
Vec spine(double u)
{
    const double angle = u * curlTurn;
    const double r = 10.0 * std::exp(-0.19 * angle);
    return {r * std::cos(angle), r * std::sin(angle), 1.7 * angle};
}

// The body's thickness: a big head, a body that thins toward the tail, faint ribs.
double thickness(double u)
{
    const double head = 1.7 * std::exp(-std::pow((u - 0.05) / 0.08, 2.0));
    const double body = 2.3 + 3.6 * std::pow(1.0 - u, 1.4);
    return (body + head) * (1.0 + 0.07 * std::sin(2.0 * std::numbers::pi * 8.0 * u));
}

// The spine parameter at each of count + 1 points evenly spaced along its length, so that
// the coarse grid gets rings no closer at the fast outer coil than at the slow inner one.
std::vector<double> evenlyAlongSpine(int count)
{
    constexpr int fine = 4096;
    std::vector<double> length(fine + 1, 0.0);
    for (int i = 1; i <= fine; ++i) {
        const Vec d = spine(double(i) / fine) - spine(double(i - 1) / fine);
        length[static_cast<std::size_t>(i)] = length[static_cast<std::size_t>(i - 1)] + std::sqrt(dot(d, d));
    }
    std::vector<double> out;
    std::size_t k = 0;
    for (int i = 0; i <= count; ++i) {
        const double target = length.back() * i / count;
        while (k + 1 < length.size() && length[k + 1] < target)
            ++k;
        const double span = k + 1 < length.size() ? length[k + 1] - length[k] : 1.0;
        out.push_back(std::min(1.0, (double(k) + (target - length[k]) / span) / fine));
    }
    return out;
}

bool makeCurl(Model& model, std::string& error)
{
    // Sample the spine, with a frame carried along it without twisting.
    std::vector<Vec> centre, normal, binormal, tangent;
    std::vector<double> radius;
    const std::vector<double> along = evenlyAlongSpine(curlRings);
    for (double u : along) {
        centre.push_back(spine(u));
        radius.push_back(thickness(u));
        const double du = 1e-4;
        tangent.push_back(unit(spine(std::min(1.0, u + du)) - spine(std::max(0.0, u - du))));
    }
    Vec n = unit(crossVec(tangent[0], {0.0, 0.0, 1.0}));
    for (int i = 0; i <= curlRings; ++i) {
        n = unit(n - tangent[static_cast<std::size_t>(i)] * dot(n, tangent[static_cast<std::size_t>(i)]));
        normal.push_back(n);
        binormal.push_back(crossVec(tangent[static_cast<std::size_t>(i)], n));
    }
    // The coils must not run into each other: parts of the body half a turn or more apart
    // keep a gap.
    for (std::size_t i = 0; i < along.size(); ++i)
        for (std::size_t j = i + 1; j < along.size(); ++j) {
            if ((along[j] - along[i]) * curlTurn < 0.9 * std::numbers::pi)
                continue;
            const Vec d = centre[i] - centre[j];
            if (std::sqrt(dot(d, d)) < radius[i] + radius[j] + 0.5) {
                error = "the coils touch";
                return false;
            }
        }

    // Rings from the head's crown to the tail's tip: the head a half sphere, the body the
    // tube, the tail a cone. Each ring turns half a side further, which keeps the
    // triangles even.
    std::vector<std::vector<Vec>> rings;
    auto ring = [&](Vec c, Vec nn, Vec bb, double r, int index) {
        std::vector<Vec> points;
        for (int k = 0; k < curlSides; ++k) {
            const double phi = 2.0 * std::numbers::pi * (k + 0.5 * index) / curlSides;
            points.push_back(c + (nn * std::cos(phi) + bb * std::sin(phi)) * r);
        }
        rings.push_back(std::move(points));
    };
    const Vec crown = centre[0] - tangent[0] * radius[0];
    constexpr int headRings = 3;
    for (int k = 1; k <= headRings; ++k) {
        const double a = 0.5 * std::numbers::pi * k / (headRings + 1);
        ring(centre[0] - tangent[0] * (radius[0] * std::cos(a)), normal[0], binormal[0], radius[0] * std::sin(a),
             k - headRings - 1);
    }
    for (int i = 0; i <= curlRings; ++i)
        ring(centre[static_cast<std::size_t>(i)], normal[static_cast<std::size_t>(i)],
             binormal[static_cast<std::size_t>(i)], radius[static_cast<std::size_t>(i)], i);
    const Vec tip = centre.back() + tangent.back() * (1.6 * radius.back());

    model.vertices.push_back(crown);
    for (const auto& r : rings)
        for (const Vec& p : r)
            model.vertices.push_back(p);
    model.vertices.push_back(tip);
    const auto ringStart = [](std::size_t r) { return static_cast<std::uint32_t>(1 + r * curlSides); };
    const auto tipIndex = static_cast<std::uint32_t>(model.vertices.size() - 1);
    for (std::uint32_t k = 0; k < curlSides; ++k) {
        const std::uint32_t next = (k + 1) % curlSides;
        model.faces.push_back({0, ringStart(0) + next, ringStart(0) + k});
        const std::uint32_t last = ringStart(rings.size() - 1);
        model.faces.push_back({tipIndex, last + k, last + next});
    }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (std::uint32_t k = 0; k < curlSides; ++k) {
            const std::uint32_t next = (k + 1) % curlSides;
            const std::uint32_t a = ringStart(r) + k, b = ringStart(r) + next;
            const std::uint32_t c = ringStart(r + 1) + next, d = ringStart(r + 1) + k;
            // Ring r + 1 is turned half a side on, so d lies between a and b: splitting
            // along b-d gives two near-even triangles where a-c would give slivers.
            model.faces.push_back({a, b, d});
            model.faces.push_back({b, c, d});
        }
    // The rings' turning sense decides which way the faces wind; make them outward.
    double volume = 0.0;
    for (const auto& f : model.faces)
        volume += dot(model.vertices[f[0]], crossVec(model.vertices[f[1]], model.vertices[f[2]]));
    if (volume < 0.0)
        for (auto& f : model.faces)
            std::swap(f[1], f[2]);
    return true;
}

// Rounds the model and checks it as the demo will read it.
bool roundCleanly(const Model& model, SvModel& sv, std::string& error)
{
    int dropped = 0;
    if (!toSvModel(model, sv, dropped, error))
        return false;
    const std::vector<std::uint8_t> bytes = encodeSv(sv);
    Mesh* mesh = nullptr;
    if (!decodeMesh(bytes.data(), bytes.size(), mesh)) {
        error = "the reader refuses the mesh";
        return false;
    }
    const MeshReport report = analyseMesh(*mesh);
    freeMesh(mesh);
    if (dropped != 0 || report.degenerateFaces != 0 || report.duplicateFaces != 0 || !report.closed() ||
        report.volume <= 0.0) {
        char text[200];
        std::snprintf(text, sizeof text, "%d faces lost in rounding, %u without area, %u twice, %u open and %u tangled edges, volume %.1f",
                      dropped, report.degenerateFaces, report.duplicateFaces, report.openEdges, report.tangledEdges,
                      report.volume);
        error = text;
        return false;
    }
    return true;
}

// On so coarse a grid a thin part can round flat; the nearest slightly smaller size (in
// steps of a tenth of a unit) where nothing does is taken instead.
bool roundCurl(const Model& curl, SvModel& sv, std::string& error)
{
    for (int tenths = 0; tenths <= 20; ++tenths) {
        Model scaled = curl;
        fitToRadius(scaled, curlRadius - 0.1 * tenths);
        if (roundCleanly(scaled, sv, error))
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_meshes FONT.ttf OUT_26.sv OUT_FETO2.sv\n");
        return 2;
    }
    Model number, curl;
    SvModel numberSv, curlSv;
    std::string error;
    if (!makeNumber(argv[1], number, error) || !roundCleanly(number, numberSv, error)) {
        std::fprintf(stderr, "make_meshes: 26: %s\n", error.c_str());
        return 1;
    }
    if (!makeCurl(curl, error) || !roundCurl(curl, curlSv, error)) {
        std::fprintf(stderr, "make_meshes: feto2: %s\n", error.c_str());
        return 1;
    }
    for (const auto& [path, sv] : {std::pair{argv[2], &numberSv}, std::pair{argv[3], &curlSv}})
        if (!writeSv(path, *sv)) {
            std::fprintf(stderr, "make_meshes: cannot write %s\n", path);
            return 1;
        }
    return 0;
}
