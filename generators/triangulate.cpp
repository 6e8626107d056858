/*
 * Triangulates a polygon with holes in two stages. First each hole is spliced into the outer
 * boundary by a cut that is walked in both directions, which turns everything into one loop. Then
 * ears are clipped off that loop until a single triangle remains. All points live in one array,
 * outer first and each hole after it, and the loop and the output triangles hold indices into that
 * array. Holes are bridged from the rightmost leftward, and each cut is checked against the loop
 * built so far and against the holes still waiting.
 */
#include "generators/triangulate.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Z component of (a - o) × (b - o): positive when o, a, b turn counter-clockwise, zero when
// collinear. With integer coordinates below 2^25 every product here stays exact in a double.
double cross(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Exact comparison: a cut lists the same coordinates at two loop positions, and the ear and
// crossing tests must treat those copies as the corner itself.
bool samePoint(Point2 a, Point2 b) { return a.x == b.x && a.y == b.y; }

// p inside triangle abc (counter-clockwise) or on its edges.
bool inTriangle(Point2 p, Point2 a, Point2 b, Point2 c)
{
    // Edges count as inside, so a vertex lying on a candidate ear's side also blocks that ear.
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Only a bounding-box test; it is reached only after a zero cross product has shown p collinear
// with ab.
bool onSegment(Point2 p, Point2 a, Point2 b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Segments ab and cd share a point.
bool segmentsMeet(Point2 a, Point2 b, Point2 c, Point2 d)
{
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    // Proper crossing: each segment's ends lie strictly on opposite sides of the other's line.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Otherwise they meet only where an end point lies on the other segment, which also covers
    // collinear overlap.
    return (d1 == 0 && onSegment(a, c, d)) || (d2 == 0 && onSegment(b, c, d)) || (d3 == 0 && onSegment(c, a, b)) ||
           (d4 == 0 && onSegment(d, a, b));
}

bool insideContour(Point2 p, const std::vector<Point2>& points, const std::vector<int>& loop)
{
    bool inside = false;
    // Even-odd ray cast to the right of p: each edge straddling p.y whose crossing x is right of p
    // toggles the result. The straddle test ensures b.y != a.y before the division. An edge listed
    // twice, as a cut is, toggles twice and cancels.
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Point2 a = points[static_cast<std::size_t>(loop[i])], b = points[static_cast<std::size_t>(loop[j])];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Joins a hole into the polygon loop by a two-way cut from the hole's rightmost point to
// the nearest polygon point that sees it without crossing any contour.
bool bridgeHole(const std::vector<Point2>& points, std::vector<int>& loop, const std::vector<int>& hole,
                const std::vector<std::vector<int>>& otherHoles)
{
    std::size_t m = 0;
    // Rightmost hole vertex; on a tie the first one found is kept.
    for (std::size_t i = 1; i < hole.size(); ++i)
        if (points[static_cast<std::size_t>(hole[i])].x > points[static_cast<std::size_t>(hole[m])].x)
            m = i;
    const Point2 from = points[static_cast<std::size_t>(hole[m])];

    std::vector<std::size_t> candidates(loop.size());
    std::iota(candidates.begin(), candidates.end(), 0);
    auto distance = [&](std::size_t i) {
        const Point2 p = points[static_cast<std::size_t>(loop[i])];
        return std::hypot(p.x - from.x, p.y - from.y);
    };
    // Loop positions, nearest first; the stable sort keeps loop order between equal distances,
    // such as the two copies of a vertex repeated by an earlier cut.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });

    auto crossesLoop = [&](Point2 a, Point2 b, const std::vector<int>& contour) {
        for (std::size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++) {
            const Point2 c = points[static_cast<std::size_t>(contour[j])], d = points[static_cast<std::size_t>(contour[i])];
            // Matched by coordinates; without this skip every cut would meet the edges at its own
            // ends, including those of repeated copies.
            if (samePoint(c, a) || samePoint(c, b) || samePoint(d, a) || samePoint(d, b))
                continue;  // edges that end at the cut's own ends
            if (segmentsMeet(a, b, c, d))
                return true;
        }
        return false;
    };
    for (std::size_t candidate : candidates) {
        const Point2 to = points[static_cast<std::size_t>(loop[candidate])];
        const Point2 middle = {0.5 * (from.x + to.x), 0.5 * (from.y + to.y)};
        // The midpoint must lie inside the loop's region and outside the hole, which rejects cuts
        // that run outside or across the hole.
        if (!insideContour(middle, points, loop) || insideContour(middle, points, hole))
            continue;
        if (crossesLoop(from, to, loop) || crossesLoop(from, to, hole))
            continue;
        bool blocked = false;
        // Holes not yet bridged are obstacles: the cut may neither cross one nor pass through its
        // inside.
        for (const std::vector<int>& other : otherHoles)
            blocked = blocked || crossesLoop(from, to, other) || insideContour(middle, points, other);
        if (blocked)
            continue;
        // Splice example: loop [0,1,2,3], candidate 2, hole [4,5,6] with m = 1 gives
        // [0,1,2,5,6,4,5,2,3]. The hole is walked once round from its rightmost point, and that
        // point and the loop vertex both repeat, so the cut is traversed both ways.
        std::vector<int> joined(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(candidate) + 1);
        for (std::size_t k = 0; k <= hole.size(); ++k)
            joined.push_back(hole[(m + k) % hole.size()]);
        joined.insert(joined.end(), loop.begin() + static_cast<std::ptrdiff_t>(candidate), loop.end());
        loop = std::move(joined);
        return true;
    }
    return false;
}

}  // namespace

double signedArea2(const std::vector<Point2>& contour)
{
    double sum = 0.0;
    for (std::size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++)
        sum += (contour[j].x - contour[i].x) * (contour[j].y + contour[i].y);
    return sum;
}

bool triangulate(const std::vector<Point2>& outer, const std::vector<std::vector<Point2>>& holes,
                 std::vector<std::array<int, 3>>& triangles)
{
    triangles.clear();
    if (outer.size() < 3)
        return false;
    // Hole points are appended after the outer ones, which gives the numbering the triangles use.
    std::vector<Point2> points(outer);
    std::vector<int> loop(outer.size());
    std::iota(loop.begin(), loop.end(), 0);
    std::vector<std::vector<int>> holeLoops;
    for (const std::vector<Point2>& hole : holes) {
        if (hole.size() < 3)
            return false;
        std::vector<int> indices;
        for (Point2 p : hole) {
            indices.push_back(static_cast<int>(points.size()));
            points.push_back(p);
        }
        holeLoops.push_back(std::move(indices));
    }
    // Rightmost holes first, so that a later cut never has to cross an earlier one.
    std::vector<std::size_t> order(holeLoops.size());
    std::iota(order.begin(), order.end(), 0);
    auto rightmost = [&](std::size_t h) {
        double x = -INFINITY;
        for (int i : holeLoops[h])
            x = std::max(x, points[static_cast<std::size_t>(i)].x);
        return x;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rightmost(a) > rightmost(b); });
    // Each bridge treats only later holes as obstacles; earlier ones are already part of loop and
    // are checked as its edges.
    for (std::size_t k = 0; k < order.size(); ++k) {
        std::vector<std::vector<int>> pending;
        for (std::size_t r = k + 1; r < order.size(); ++r)
            pending.push_back(holeLoops[order[r]]);
        if (!bridgeHole(points, loop, holeLoops[order[k]], pending))
            return false;
    }

    // Each pass scans from position 0, clips the first ear found and starts again; every clip
    // removes one loop entry until three remain.
    while (loop.size() > 3) {
        bool clipped = false;
        const std::size_t n = loop.size();
        for (std::size_t i = 0; i < n && !clipped; ++i) {
            const int ia = loop[(i + n - 1) % n], ib = loop[i], ic = loop[(i + 1) % n];
            const Point2 a = points[static_cast<std::size_t>(ia)], b = points[static_cast<std::size_t>(ib)],
                         c = points[static_cast<std::size_t>(ic)];
            // Square loop [0,1,2,3] at (0,0),(1,0),(1,1),(0,1): at i = 0 the corner 3,0,1 gives
            // cross = 1, so it is convex. Point 2 then fails inTriangle, so {3,0,1} is clipped,
            // leaving [1,2,3].
            if (cross(a, b, c) <= 0)
                continue;  // reflex or flat: not an ear
            bool empty = true;
            // Every other loop point must be outside the triangle and off its edges.
            for (std::size_t k = 0; k < n && empty; ++k) {
                const Point2 p = points[static_cast<std::size_t>(loop[k])];
                if (samePoint(p, a) || samePoint(p, b) || samePoint(p, c))
                    continue;  // the corners themselves, and their twins at a hole's cut
                empty = !inTriangle(p, a, b, c);
            }
            if (!empty)
                continue;
            triangles.push_back({ia, ib, ic});
            loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        // A full pass with no ear means the loop is not a simple walk, for example touching
        // contours or near-degenerate input, so the call fails.
        if (!clipped)
            return false;
    }
    const Point2 a = points[static_cast<std::size_t>(loop[0])], b = points[static_cast<std::size_t>(loop[1])],
                 c = points[static_cast<std::size_t>(loop[2])];
    // The last three must still turn strictly counter-clockwise; a flat or reversed triangle
    // fails.
    if (cross(a, b, c) <= 0)
        return false;
    triangles.push_back({loop[0], loop[1], loop[2]});
    return true;
}
