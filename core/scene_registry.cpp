#include "core/scene_registry.h"

#include "core/solid_scene.h"

namespace {
// Stand-in for the effects until they land: draws nothing, so the window keeps its content.
struct StandInScene : Scene {
    void init() override {}
    void update(float) override {}
    void render(Pixel*) override {}
};
}  // namespace

void createScenes(Scene** scenes)
{
    scenes[0] = new SolidScene;
    scenes[1] = new StandInScene;
    scenes[2] = new StandInScene;
    scenes[3] = new StandInScene;
}
