#pragma once
#include "effects/scene.h"

constexpr int sceneRegistrySize = 4;

// Creates the scene objects in index order into scenes[0..3]: solid fill, warp, and the
// meshes of feto2.sv and 26.sv. Does not initialise them.
void createScenes(Scene** scenes);

// Whether the scene at index blends its picture into what the window held (the warp's
// feedback trail) rather than drawing all of the window anew.
bool sceneKeepsWindow(int index);
