#include "display/sdl/sdl_formats.h"

DisplayFormat displayFormatOf(Uint32 sdlFormat)
{
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_ISPIXELFORMAT_FOURCC(sdlFormat) || !SDL_PixelFormatEnumToMasks(sdlFormat, &bpp, &r, &g, &b, &a))
        return {};
    return {int(SDL_BYTESPERPIXEL(sdlFormat)) * 8, r, g, b, a};
}

Uint32 sdlPixelFormat(const DisplayFormat& format)
{
    // SDL names 24-bit formats by byte order in memory and packed ones by value: its BGR24
    // is our rgb24 (bytes B, G, R), its RGB888 our rgb32.
    static const Uint32 candidates[] = {
        SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_BGR24,  SDL_PIXELFORMAT_RGB24,
        SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_BGR565, SDL_PIXELFORMAT_RGB555, SDL_PIXELFORMAT_BGR555,
        SDL_PIXELFORMAT_ABGR8888,
    };
    for (Uint32 candidate : candidates) {
        const DisplayFormat f = displayFormatOf(candidate);
        if (f.bits == format.bits && f.redMask == format.redMask && f.greenMask == format.greenMask &&
            f.blueMask == format.blueMask && f.alphaMask == format.alphaMask)
            return candidate;
    }
    return SDL_PIXELFORMAT_UNKNOWN;
}

int screenRefreshRate(SDL_Window* window)
{
    SDL_DisplayMode current;
    const int index = SDL_GetWindowDisplayIndex(window);
    return index >= 0 && SDL_GetCurrentDisplayMode(index, &current) == 0 ? current.refresh_rate : 0;
}
