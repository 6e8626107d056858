#pragma once
#include <span>

#include "base/picture_area.h"
#include "effects/scene.h"
#include "effects/warp_cells.h"
#include "effects/warp_grid.h"

// Registry scene 1. Leaves the window untouched when the texture could not be used.
struct WarpScene : Scene {
    void init() override;
    void update(float timeSeconds) override;
    void render(Pixel* effectWindow) override;
};

// What the last render changed in the window: all of it, the texture seen anew through the
// grid, or nothing where the texture could not be used.
std::span<const PictureArea> warpRenderChanged();
