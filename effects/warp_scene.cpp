/*
 * Loads the warp texture once in init, turns each update's time into the grid at a quarter of its
 * pace, and draws the cells on render. Without a usable texture, render leaves the window alone
 * and warpRenderChanged reports no change.
 */
#include "effects/warp_scene.h"

#include <string>

#include "assets/data_files.h"
#include "assets/tga.h"
#include "base/unusable_file.h"

void WarpScene::init()
{
    // Every render samples all 256x256 texels: another size would be read out of bounds.
    const std::string textureFile = dataPath(DataFile::texture);
    std::string reason;
    warpTexture = loadTgaOfSize(textureFile.c_str(), warpTextureSize, warpTextureSize, reason);
    if (!warpTexture)
        reportUnusableFile(textureFile.c_str(), reason);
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

std::span<const PictureArea> warpRenderChanged()
{
    // The window and the texture are both 256 by 256, so one area of the texture's size covers the
    // whole window.
    static constexpr PictureArea wholeWindow[1] = {{0, 0, warpTextureSize, warpTextureSize}};
    return warpTexture ? std::span<const PictureArea>(wholeWindow) : std::span<const PictureArea>{};
}
