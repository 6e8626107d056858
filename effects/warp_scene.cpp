#include "effects/warp_scene.h"

#include <string>

#include "assets/tga.h"
#include "base/unusable_file.h"

void WarpScene::init()
{
    // Every render samples all 256x256 texels: another size would be read out of bounds.
    static const char* const textureFile = "./data/texture.tga";
    std::string reason;
    warpTexture = loadTgaOfSize(textureFile, warpTextureSize, warpTextureSize, reason);
    if (!warpTexture)
        reportUnusableFile(textureFile, reason);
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
