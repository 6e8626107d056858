#include <algorithm>

#include "display/sdl/renderer_way.h"
#include "display/sdl/screen_ways.h"

namespace {

struct FrameTextureWay final : RendererWay {
    ScaleMode mode = ScaleMode::sharp;
    int frameWidth = 0, frameHeight = 0;
    // For sharp between whole factors: the frame enlarged by the largest whole factor, which
    // is then filtered to the final size.
    SDL_Texture* enlarged = nullptr;
    int enlargedWidth = 0, enlargedHeight = 0;

    ~FrameTextureWay() override
    {
        if (enlarged)
            SDL_DestroyTexture(enlarged);
    }

    void firstTextureSize(int& width, int& height) override
    {
        width = frameWidth;
        height = frameHeight;
    }

    bool lock(Picture& picture) override
    {
        void* p = nullptr;
        if (SDL_LockTexture(texture, nullptr, &p, &picture.pitch) != 0)
            return false;
        // A locked texture need not hold what was written last.
        picture.pixels = static_cast<std::uint8_t*>(p);
        picture.width = textureWidth;
        picture.height = textureHeight;
        picture.fresh = true;
        return true;
    }

    void unlock() override { SDL_UnlockTexture(texture); }
    void markChanged(const PictureArea&) override {}  // the renderer draws the whole window anew

    bool present() override
    {
        SDL_RenderClear(renderer);  // the bars around the picture
        draw();
        finish();
        return true;
    }

    void repaint() override { present(); }

    // The frame texture scaled by the renderer in the mode asked for; sharp as the frame
    // enlarged by the largest whole factor with the nearest pixel, then filtered linearly.
    void draw()
    {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
            return;
        const PictureArea a = placePicture(mode, frameWidth, frameHeight, w, h);
        const SDL_Rect place = {a.x, a.y, a.width, a.height};
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        const int factor = std::max(1, std::min(a.width / frameWidth, a.height / frameHeight));
        const bool whole = a.width == factor * frameWidth && a.height == factor * frameHeight;
        if (mode != ScaleMode::sharp || whole || !fitEnlarged(factor * frameWidth, factor * frameHeight)) {
            if (mode == ScaleMode::sharp && !whole)
                SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            SDL_RenderCopy(renderer, texture, nullptr, &place);
            return;
        }
        SDL_SetRenderTarget(renderer, enlarged);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, enlarged, nullptr, &place);
    }

    bool fitEnlarged(int w, int h)
    {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE))
            return false;
        const int made =
            remakeTexture(renderer, pictureFormat, SDL_TEXTUREACCESS_TARGET, enlarged, enlargedWidth, enlargedHeight, w, h);
        return made == 0 || (made == 1 && SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear) == 0);
    }
};

}  // namespace

std::unique_ptr<ScreenWay> makeFrameTextureWay(SDL_Window* window, bool waitForFlip, ScaleMode mode, int frameWidth,
                                               int frameHeight)
{
    auto way = std::make_unique<FrameTextureWay>();
    way->mode = mode;
    way->frameWidth = frameWidth;
    way->frameHeight = frameHeight;
    if (!way->start(window, waitForFlip))
        return nullptr;
    return way;
}
