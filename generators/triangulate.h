#pragma once
#include <array>
#include <vector>

struct Point2 {
    double x, y;
};

// Triangulates a simple polygon with holes by ear clipping. outer runs counter-clockwise,
// every hole clockwise and inside it; no two contours may cross or touch. Points are
// numbered through the contours in order (outer first, then each hole), and every triangle
// comes out counter-clockwise. Exact for integer coordinates below 2^25; with others a
// near-degenerate polygon may fail. False, with triangles unspecified, when it fails.
bool triangulate(const std::vector<Point2>& outer, const std::vector<std::vector<Point2>>& holes,
                 std::vector<std::array<int, 3>>& triangles);

// Twice the signed area: positive for a counter-clockwise contour.
double signedArea2(const std::vector<Point2>& contour);
