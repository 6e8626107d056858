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

std::span<const PictureArea> sceneRenderChanged(int index)
{
    // The scenes keep to their three calls; what each changed is asked of its module.
    static constexpr PictureArea wholeWindow[1] = {{0, 0, 256, 256}};
    switch (index) {
    case 1:
        return warpRenderChanged();
    case 2:
        return meshRenderChanged(0);
    case 3:
        return meshRenderChanged(1);
    default:
        return wholeWindow;
    }
}

bool sceneKeepsWindow(int index)
{
    return index == 1;  // the warp; the solid fill and the meshes clear the whole window first
}
