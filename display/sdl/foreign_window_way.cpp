#include <cstdint>

#include "display/sdl/screen_ways.h"
#include "display/sdl/x11_window.h"

namespace {

// The window's own surface, as for our own window, asked each time whether the window is
// still there: its owner may destroy it between any two requests.
struct ForeignWindowWay final : ScreenWay {
    std::unique_ptr<ScreenWay> surface;
    unsigned long id = 0;
    std::uint32_t scratch = 0;  // the picture lent once the window is gone

    bool nativeFormat(DisplayFormat& format) override { return surface->nativeFormat(format); }
    bool setFormat(const DisplayFormat& format, DisplayFormat& obtained) override
    {
        return surface->setFormat(format, obtained);
    }
    void showBlack() override { surface->showBlack(); }

    bool lock(Picture& picture) override
    {
        // A window that is gone has no surface to lend, and the present that follows says so.
        if (x11WindowGone()) {
            picture.pixels = reinterpret_cast<std::uint8_t*>(&scratch);
            picture.pitch = sizeof scratch;
            picture.width = picture.height = 1;
            picture.fresh = true;
            return true;
        }
        return surface->lock(picture);
    }

    void markChanged(const PictureArea& area) override { surface->markChanged(area); }

    bool present() override
    {
        if (!x11WindowGone())
            surface->present();
        // The surface's requests are answered before SDL returns: an error says the window went.
        if (x11WindowGone()) {
            SDL_SetError("the window 0x%lx it drew into is gone", id);
            return false;
        }
        return true;
    }

    void repaint() override
    {
        if (!x11WindowGone())
            surface->repaint();
    }

    void resized() override { surface->resized(); }
};

}  // namespace

std::unique_ptr<ScreenWay> makeForeignWindowWay(SDL_Window* window, unsigned long id)
{
    std::unique_ptr<ScreenWay> surface = makeWindowSurfaceWay(window);
    if (!surface)
        return nullptr;
    auto way = std::make_unique<ForeignWindowWay>();
    way->surface = std::move(surface);
    way->id = id;
    return way;
}
