/*
 * Runs an SDL renderer on the window and keeps the one streaming texture that the derived ways
 * write into. start makes the renderer and decides whether presents must be paced by the clock.
 * setFormat maps the display format to SDL's and sizes the texture by the derived way's
 * firstTextureSize, so start must come first. fitTexture remakes the texture when its size changes
 * and blacks it, and finish presents, after the pacer's wait where there is no vertical sync.
 */
#include "display/sdl/renderer_way.h"

#include <cstring>

#include "display/sdl/sdl_formats.h"

RendererWay::~RendererWay()
{
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
}

bool RendererWay::start(SDL_Window* w, bool waitForFlip)
{
    window = w;
    renderer = SDL_CreateRenderer(window, -1, waitForFlip ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!renderer)
        return false;
    SDL_RendererInfo info;
    // Paced whenever vertical sync is not confirmed, even when it was asked for; with waitForFlip
    // false the flags are 0, so the renderer is always paced.
    paced = SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_PRESENTVSYNC);
    if (paced)
        pacer.start(screenRefreshRate(window));
    // Black is the colour every later clear paints: the bars around the picture and showBlack.
    return SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE) == 0;
}

bool RendererWay::setFormat(const DisplayFormat& format, DisplayFormat& obtained)
{
    pictureFormat = sdlPixelFormat(format);
    if (pictureFormat == SDL_PIXELFORMAT_UNKNOWN)
        return false;
    int width = 0, height = 0;
    firstTextureSize(width, height);
    // A size of 0 comes, for instance, from a derived way that could not read the renderer's
    // output size.
    if (width <= 0 || height <= 0 || !fitTexture(width, height))
        return false;
    Uint32 got = SDL_PIXELFORMAT_UNKNOWN;
    SDL_QueryTexture(texture, &got, nullptr, nullptr, nullptr);
    // The texture's own format, which is what the caller must write, is reported here.
    obtained = displayFormatOf(got);
    return true;
}

int remakeTexture(SDL_Renderer* renderer, Uint32 format, int access, SDL_Texture*& texture, int& width,
                  int& height, int newWidth, int newHeight)
{
    // The same size keeps the texture and what it holds.
    if (texture && width == newWidth && height == newHeight)
        return 0;
    if (texture)
        SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, format, access, newWidth, newHeight);
    width = newWidth;
    height = newHeight;
    return texture ? 1 : -1;
}

bool RendererWay::fitTexture(int width, int height)
{
    const int made = remakeTexture(renderer, pictureFormat, SDL_TEXTUREACCESS_STREAMING, texture, textureWidth,
                                   textureHeight, width, height);
    // 0 means it is already that size, so nothing is cleared; -1 is a failure.
    if (made <= 0)
        return made == 0;
    // Called before the clear so that a derived way can size its own memory to the new texture.
    textureMade(width, height);
    // Black until the first frame, so that a window uncovered before it shows black.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        std::memset(pixels, 0, std::size_t(pitch) * std::size_t(height));
        SDL_UnlockTexture(texture);
    }
    return true;
}

void RendererWay::showBlack()
{
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

void RendererWay::finish()
{
    if (paced)
        pacer.wait();
    SDL_RenderPresent(renderer);
}
