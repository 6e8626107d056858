#include "display/sdl/way_choice.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <initializer_list>

#ifdef __linux__
#include <glob.h>
#include <unistd.h>
#endif

namespace {

struct WayName {
    const char* name;
    Way way;
};
constexpr WayName wayNames[] = {{"window-surface", Way::windowSurface},
                                {"wayland-shm", Way::waylandShm},
                                {"screen-texture", Way::screenTexture},
                                {"renderer", Way::frameTexture}};

bool forcedWay(Way& way)
{
    const char* wanted = SDL_getenv("BRINKHOEF_PRESENT");
    if (!wanted || !*wanted)
        return false;
    for (const WayName& w : wayNames)
        if (SDL_strcmp(w.name, wanted) == 0) {
            way = w.way;
            return true;
        }
    static bool told = false;  // once, though a window may be made more than once
    if (!told)
        std::fprintf(stderr,
                     "brinkhoef: BRINKHOEF_PRESENT=%s is none of window-surface, wayland-shm, screen-texture, renderer; "
                     "ignored\n",
                     wanted);
    told = true;
    return false;
}

#ifdef __linux__
bool truthy(const char* name)
{
    const char* value = SDL_getenv(name);
    return value && *value && SDL_strcmp(value, "0") != 0 && SDL_strcasecmp(value, "false") != 0 &&
           SDL_strcasecmp(value, "no") != 0;
}

bool anyPath(const char* pattern)
{
    glob_t found{};
    const bool any = glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

// OpenGL will draw with the processor, as known without starting it: Mesa is told to, or the
// machine has no GPU device at all. A GPU's drivers reach it through a DRM node (/dev/dri/card*
// or renderD*; under X11 the server may open it and hand it over, so it need not be ours to
// open), NVIDIA's own through /dev/nvidiactl, and Mesa's on WSL through /dev/dxg: with none of
// them Mesa has only its software rasterisers.
bool softwareForSure()
{
    if (truthy("LIBGL_ALWAYS_SOFTWARE"))
        return true;
    if (const char* gallium = SDL_getenv("GALLIUM_DRIVER"))
        for (const char* software : {"llvmpipe", "softpipe", "swr"})
            if (SDL_strcasecmp(gallium, software) == 0)
                return true;
    return !anyPath("/dev/dri/card*") && !anyPath("/dev/dri/renderD*") && access("/dev/nvidiactl", F_OK) != 0 &&
           access("/dev/dxg", F_OK) != 0;
}
#endif

// Whether the renderer draws with the processor: SDL's own software renderer, or OpenGL on a
// software rasteriser (Mesa's llvmpipe and softpipe, its older swrast, or another of the
// kind), which SDL reports as accelerated like any other. OpenGL has no flag for it (Mesa's
// GLX_MESA_query_renderer has one, but not on EGL, so not on Wayland), and these rasterisers
// name themselves in GL_RENDERER; an unknown name counts as a GPU, as a GPU's drivers name
// the chip.
bool drawsInSoftware(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    if (info.flags & SDL_RENDERER_SOFTWARE)
        return true;
    if (SDL_strncmp(info.name, "opengl", 6) != 0)  // opengl, opengles2: their context is current now
        return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    if (!name)
        return false;
    const char* text = reinterpret_cast<const char*>(name);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (SDL_strcasestr(text, software))
            return true;
    return false;
}

}  // namespace

bool gpuDraws()
{
#ifdef __linux__
    if (softwareForSure())
        return false;
#endif
    // Asked of a small hidden window of its own: a renderer replaces the demo's window with one
    // of OpenGL's visual, which the window's own surface does not need.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = probe ? SDL_CreateRenderer(probe, -1, 0) : nullptr;
    const bool gpu = renderer && !drawsInSoftware(renderer);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (probe)
        SDL_DestroyWindow(probe);
    return gpu;
}

Way chooseWay(const char* driver)
{
    Way way = Way::frameTexture;
    const bool wayland = driver && SDL_strcmp(driver, "wayland") == 0;
    if (forcedWay(way))
        return way == Way::waylandShm && !wayland ? Way::windowSurface : way;
    if (gpuDraws())
        return Way::frameTexture;
    return wayland ? Way::waylandShm : Way::windowSurface;
}
