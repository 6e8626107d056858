#pragma once
#include <span>

#include "base/picture_area.h"
#include "effects/scene.h"

constexpr int sceneRegistrySize = 4;

// Creates the scene objects in index order into scenes[0..3]: solid fill, warp, and the
// meshes of feto2.sv and 26.sv. Does not initialise them.
void createScenes(Scene** scenes);

// Whether the scene at index blends its picture into what the window held (the warp's
// feedback trail) rather than drawing all of the window anew.
bool sceneKeepsWindow(int index);

// The parts of the effect window (in its pixels) that the last render of the scene at index
// may have changed, where the window held that scene's render before it; any other picture
// under it the caller counts as changed whole.
std::span<const PictureArea> sceneRenderChanged(int index);
