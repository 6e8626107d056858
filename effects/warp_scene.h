#pragma once
#include "effects/scene.h"
#include "effects/warp_cells.h"
#include "effects/warp_grid.h"

// Registry scene 1. Leaves the window untouched when the texture could not be used.
struct WarpScene : Scene {
    void init() override;
    void update(float timeSeconds) override;
    void render(Pixel* effectWindow) override;
    std::span<const PictureArea> lastRenderChanged() const override;
};
