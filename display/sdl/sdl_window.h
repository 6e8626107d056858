#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "display/screen_way.h"
#include "display/sdl/way_choice.h"
#include "display/window_system.h"

struct wl_display;

// Starts SDL's video for a window somebody sees (sdl_window_system.cpp says how).
bool startSdlVideo();

// The window system on SDL2: the window, its events and the screens. The picture's calls go
// to the way to the screen it chose for the window (way_choice.h), which it holds.
struct SdlWindowSystem : WindowSystem {
    SDL_Window* window = nullptr;
    std::unique_ptr<ScreenWay> way;
    Way chosen = Way::frameTexture;
    int screen = 0;
    ScaleMode mode = ScaleMode::sharp;
    int width = 0;  // the frame's
    int height = 0;
    bool fullScreen = false;
    // A full-screen window is drawn as soon as it is shown: it covers its screen, which need
    // not be the one the keyboard is on (a projector beside a laptop). Losing the focus pauses
    // it as ever.
    bool announceShown = false;
    wl_display* waylandDisplay = nullptr;  // where SDL drives a Wayland compositor
    std::string lostBecause;               // the connection broke: why

    bool startVideo() override;
    std::string failure() override;
    void placeWindow(int screen, ScaleMode mode) override;
    bool createWindow(const char* title, int width, int height, bool windowed) override;
    bool screenFormat(DisplayFormat& format) override;
    bool createPresenter(bool waitForFlip) override;
    bool createPicture(const DisplayFormat& format, int width, int height, DisplayFormat& obtained) override;
    void showWindow() override;
    void* nativeWindow() override { return window; }
    void hideCursor() override { SDL_ShowCursor(SDL_DISABLE); }
    void setScreenSaver(bool enabled) override;
    WindowEvent nextEvent() override;
    void waitForEvent(int milliseconds) override { SDL_WaitEventTimeout(nullptr, milliseconds); }
    void yield() override;
    bool lock(Picture& picture) override { return way && way->lock(picture); }
    void unlock() override { way->unlock(); }
    void markChanged(const PictureArea& area) override { way->markChanged(area); }
    bool present() override { return way->present(); }
    void repaint() override { way->repaint(); }
    void destroyPicture() override {}  // the way's, which goes with it
    void destroyPresenter() override { way.reset(); }
    void destroyWindow() override;
    void stopVideo() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

protected:
    // The way chosen, made for the window; null, with SDL's error, where it cannot be.
    std::unique_ptr<ScreenWay> makeWay(Way way, bool waitForFlip);
    // SDL's event as the display knows it; the window's resizes reach the way.
    WindowEvent translate(const SDL_Event& event);
    // Whether the connection to the screen broke (noted in lostBecause).
    bool connectionLost();
};
