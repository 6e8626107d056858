#include "effects/warp_scene.h"

#include "assets/tga.h"

void WarpScene::init()
{
    int width = 0, height = 0;
    warpTexture = loadTga("./data/texture.tga", &width, &height);
    if (warpTexture && (width != warpTextureSize || height != warpTextureSize)) {
        // Every render samples all 256x256 texels: another size would be read out of bounds.
        delete[] warpTexture;
        warpTexture = nullptr;
    }
}

void WarpScene::update(float timeSeconds)
{
    computeWarpGrid(timeSeconds * 0.25f);
}

void WarpScene::render(Pixel* effectWindow)
{
    if (warpTexture)
        drawWarpCells(effectWindow);
}
