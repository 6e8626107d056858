#pragma once
#include <cstdint>
#include <string>

// What the display device asks of the window system: one window, a presentation chain, one
// lockable picture in the screen's pixel format, and the window's events. The program's entry
// puts its target's under the display (display/sdl/, display/web/, or display/headless/ for
// --record and --timedemo); tests put a recording one in its place.

// A pixel format as a display reports it: bits per pixel (storage, not colour depth) and
// the channel masks of a little-endian pixel value; alpha's is 0 where there is none.
struct DisplayFormat {
    int bits = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

enum class WindowEvent {
    none,          // no event pending
    focusGained,   // the window became the one the keyboard goes to
    focusLost,     // ... and stopped being it (switched away, minimised, unmapped)
    exposed,       // part of the window was uncovered and must be shown again
    escapeKey,
    otherKey,
    closeRequest,  // the window's close button
    other,
};

struct WindowSystem {
    // Starts the window system. False when there is no real screen to show a window on.
    virtual bool startVideo() = 0;
    // Why the last step that failed did, in the window system's words; "" if it cannot say.
    virtual std::string failure() { return ""; }
    // A window of width x height with this title, not yet shown: full screen over the whole
    // desktop with the picture scaled into it, aspect kept; or, when windowed, a resizable
    // window scaled alike.
    virtual bool createWindow(const char* title, int width, int height, bool windowed) = 0;
    // The pixel format of the screen the window is on; false when it cannot be told.
    virtual bool screenFormat(DisplayFormat& format) = 0;
    // The presentation chain. waitForFlip: each present waits for the screen's refresh.
    virtual bool createPresenter(bool waitForFlip) = 0;
    // The picture frames are written into, of width x height in this format; obtained is the
    // format it really has.
    virtual bool createPicture(const DisplayFormat& format, int width, int height, DisplayFormat& obtained) = 0;
    // Puts the window on the screen, once everything behind it is ready, black until the
    // first frame (some window systems map a window only once it has shown something).
    virtual void showWindow() = 0;
    // The window as the native toolkit knows it, for dialogs to stay above; null if none.
    virtual void* nativeWindow() { return nullptr; }
    virtual void hideCursor() = 0;
    virtual void setScreenSaver(bool enabled) = 0;

    // The next pending event of the window, or none. Never waits.
    virtual WindowEvent nextEvent() = 0;
    // Waits until an event is pending or the milliseconds have passed.
    virtual void waitForEvent(int milliseconds) = 0;
    // Gives the rest of this time slice to other threads.
    virtual void yield() = 0;
    // The picture's first byte and its row pitch in bytes (which may exceed a row's bytes).
    virtual bool lockPicture(std::uint8_t*& pixels, int& pitch) = 0;
    virtual void unlockPicture() = 0;
    // Shows the picture, letterboxed, and swaps the chain. False when the picture could not go
    // where it goes (a recorded frame that cannot be written), with failure() saying why.
    virtual bool present() = 0;
    // Shows the picture again as it was last presented, where the window was uncovered.
    virtual void repaint() = 0;

    virtual void destroyPicture() = 0;
    virtual void destroyPresenter() = 0;
    virtual void destroyWindow() = 0;
    virtual void stopVideo() = 0;

protected:
    ~WindowSystem() = default;
};
