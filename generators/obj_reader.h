#pragma once
#include <string>
#include <string_view>

#include "generators/model.h"

// Reads the geometry of a Wavefront OBJ text: "v x y z [w]" and "f" lines whose corners are
// v, v/vt, v//vn or v/vt/vn, counted from 1 or, when negative, back from the latest vertex.
// Faces of more than three corners are triangulated in their own plane. Everything else
// (normals, texture coordinates, groups, materials) is skipped. False, with the line and
// the reason in error, for a malformed vertex or face, an index out of range, no faces at
// all, or more vertices or triangles than an SV file can hold.
bool readObj(std::string_view text, Model& model, std::string& error);
