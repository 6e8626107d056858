#pragma once
#include "effects/scene.h"

constexpr int sceneRegistrySize = 4;

// Creates the scene objects in index order into scenes[0..3]: solid fill, warp, and the
// meshes of feto2.sv and 26.sv. Does not initialise them.
void createScenes(Scene** scenes);
