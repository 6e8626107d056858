#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/sv_writer.h"

// A triangle mesh as modelling tools and OBJ files have it: right-handed, y up, +z toward
// the viewer, each face counter-clockwise seen from outside.
struct Model {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<std::uint32_t, 3>> faces;
};

// Moves the centre of the bounding box to the origin and scales so that the vertex
// farthest from it lies radius away. A model whose vertices all coincide is only moved.
void fitToRadius(Model& model, double radius);

// The SV model of a model: coordinates rounded to the nearest integer and turned so that,
// at rest, the demo shows the model as its front view (p = x, q = -z, s = y), faces in
// their order. A face whose corners are collinear after rounding (no area) is left out and
// counted in dropped. False, with a reason in error, when a coordinate leaves the 16-bit
// range, an index is out of range, or a count exceeds 65535.
bool toSvModel(const Model& model, SvModel& out, int& dropped, std::string& error);
