/*
 * Keeps the picture in a byte buffer of its own, as large as the renderer's output. Each lock
 * refits the texture to the output's current size. A new texture makes textureMade zero the buffer
 * and mark it fresh. present uploads only the area last marked changed, then copies the whole
 * texture one to one.
 */
#include <cstdint>
#include <vector>

#include "display/sdl/renderer_way.h"
#include "display/sdl/screen_ways.h"

namespace {

// The picture is written in memory of ours, which keeps it, and only what changed is sent to
// the texture.
struct ScreenTextureWay final : RendererWay {
    std::vector<std::uint8_t> pixels;
    int pitch = 0;
    // True until the first lock after the buffer was made, telling the writer that nothing it drew
    // before is kept.
    bool fresh = true;
    SDL_Rect changed{};

    void firstTextureSize(int& width, int& height) override
    {
        if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0)
            width = height = 0;
    }

    void textureMade(int width, int height) override
    {
        // Rows are packed tightly: 1920 pixels at 4 bytes gives a pitch of 7680.
        pitch = width * SDL_BYTESPERPIXEL(pictureFormat);
        pixels.assign(std::size_t(pitch) * std::size_t(height), 0);
        fresh = true;
    }

    bool lock(Picture& picture) override
    {
        int w = 0, h = 0;
        // After a resize the output size differs, so the texture and buffer are made anew and
        // black.
        if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || !fitTexture(w, h))
            return false;
        picture.pixels = pixels.data();
        picture.pitch = pitch;
        picture.width = w;
        picture.height = h;
        picture.fresh = fresh;
        fresh = false;
        return true;
    }

    void markChanged(const PictureArea& area) override { changed = {area.x, area.y, area.width, area.height}; }

    bool present() override
    {
        SDL_RenderClear(renderer);
        if (changed.w > 0 && changed.h > 0) {
            // For a change at x 10, y 2, with a pitch of 7680 and 4 bytes per pixel, the upload
            // starts 15400 bytes in.
            const std::uint8_t* first = pixels.data() + std::ptrdiff_t(changed.y) * pitch +
                                        std::ptrdiff_t(changed.x) * SDL_BYTESPERPIXEL(pictureFormat);
            SDL_UpdateTexture(texture, &changed, first, pitch);
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        finish();
        return true;
    }

    void repaint() override
    {
        // An empty area uploads nothing, so the texture shows what was last sent.
        changed = {};
        present();
    }
};

}  // namespace

std::unique_ptr<ScreenWay> makeScreenTextureWay(SDL_Window* window, bool waitForFlip)
{
    auto way = std::make_unique<ScreenTextureWay>();
    if (!way->start(window, waitForFlip))
        return nullptr;
    return way;
}
