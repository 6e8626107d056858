#include "core/scene_registry.h"

#include "core/solid_scene.h"
#include "effects/mesh_scene.h"
#include "effects/warp_scene.h"

void createScenes(Scene** scenes)
{
    scenes[0] = new SolidScene;
    scenes[1] = new WarpScene;
    scenes[2] = new MeshScene<0>;  // feto2.sv
    scenes[3] = new MeshScene<1>;  // 26.sv
}

bool sceneKeepsWindow(int index)
{
    return index == 1;  // the warp; the solid fill and the meshes clear the whole window first
}
