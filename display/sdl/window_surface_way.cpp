#include "display/refresh_pacer.h"
#include "display/sdl/screen_ways.h"
#include "display/sdl/sdl_formats.h"

namespace {

struct WindowSurfaceWay final : ScreenWay {
    SDL_Window* window = nullptr;
    Uint32 pictureFormat = SDL_PIXELFORMAT_UNKNOWN;
    // The surface the picture was last written into, and, for a picture format other than
    // the window's, the picture itself, which SDL converts as it copies.
    SDL_Surface* surface = nullptr;
    void* surfacePixels = nullptr;
    int surfaceWidth = 0, surfaceHeight = 0;
    bool stale = true;       // the window changed size since: SDL makes the surface anew
    bool surfaceNew = true;  // made since the picture was last lent: nothing of it is shown yet
    SDL_Surface* shadow = nullptr;
    SDL_Rect changed{};  // the part of the surface the next present sends
    RefreshPacer pacer;

    ~WindowSurfaceWay() override { SDL_FreeSurface(shadow); }

    bool nativeFormat(DisplayFormat& format) override
    {
        const SDL_Surface* own = SDL_GetWindowSurface(window);
        format = own ? displayFormatOf(own->format->format) : DisplayFormat{};
        return format.bits != 0;
    }

    bool setFormat(const DisplayFormat& format, DisplayFormat& obtained) override
    {
        pictureFormat = sdlPixelFormat(format);
        if (pictureFormat == SDL_PIXELFORMAT_UNKNOWN)
            return false;
        obtained = format;
        return fitSurface();
    }

    // The window surface as it is now (SDL makes it anew after a resize), with the shadow
    // picture at its size where the formats differ. False when there is none.
    bool fitSurface()
    {
        SDL_Surface* now = SDL_GetWindowSurface(window);
        if (!now)
            return false;
        const bool same = !stale && now == surface && now->pixels == surfacePixels && now->w == surfaceWidth &&
                          now->h == surfaceHeight;
        surface = now;
        surfacePixels = now->pixels;
        surfaceWidth = now->w;
        surfaceHeight = now->h;
        stale = false;
        surfaceNew = surfaceNew || !same;
        if (now->format->format == pictureFormat) {
            SDL_FreeSurface(shadow);
            shadow = nullptr;
            return true;
        }
        if (shadow && same)
            return true;
        SDL_FreeSurface(shadow);
        shadow = SDL_CreateRGBSurfaceWithFormat(0, now->w, now->h, SDL_BITSPERPIXEL(pictureFormat), pictureFormat);
        // Copied as it is: an alpha channel (abgr32's, always opaque) must not blend.
        return shadow && SDL_SetSurfaceBlendMode(shadow, SDL_BLENDMODE_NONE) == 0;
    }

    void showBlack() override
    {
        if (fitSurface()) {
            SDL_FillRect(surface, nullptr, 0);
            SDL_UpdateWindowSurface(window);
        }
    }

    bool lock(Picture& picture) override
    {
        if (!fitSurface())
            return false;
        SDL_Surface* target = shadow ? shadow : surface;
        picture.pixels = static_cast<std::uint8_t*>(target->pixels);
        picture.pitch = target->pitch;
        picture.width = target->w;
        picture.height = target->h;
        // The surface keeps what was written into it, the black around the picture too, until
        // SDL makes a new one.
        picture.fresh = surfaceNew;
        surfaceNew = false;
        return true;
    }

    void markChanged(const PictureArea& area) override { changed = {area.x, area.y, area.width, area.height}; }

    bool present() override
    {
        // Only what changed goes to the window system: the surface keeps the rest.
        SDL_Rect part = changed;
        if (shadow && part.w > 0 && SDL_BlitSurface(shadow, &part, surface, &part) != 0)
            return true;  // the surface went with a resize; the next frame makes it again
        pacer.wait();
        if (changed.w > 0 && changed.h > 0)
            SDL_UpdateWindowSurfaceRects(window, &changed, 1);
        return true;
    }

    void repaint() override
    {
        const bool same = SDL_GetWindowSurface(window) == surface;
        if (same && (!shadow || SDL_BlitSurface(shadow, nullptr, surface, nullptr) == 0))
            SDL_UpdateWindowSurface(window);
    }

    void resized() override { stale = true; }
};

}  // namespace

std::unique_ptr<ScreenWay> makeWindowSurfaceWay(SDL_Window* window)
{
    // Without this SDL backs the surface with a texture of the renderer it finds, the software
    // rasteriser included. Read once, at the first window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window))
        return nullptr;
    auto way = std::make_unique<WindowSurfaceWay>();
    way->window = window;
    way->pacer.start(screenRefreshRate(window));
    return way;
}
