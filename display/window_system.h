#pragma once
#include <cstdint>
#include <string>

#include "display/scaler.h"

// What the display device asks of the window system: one window, a presentation chain, one
// lockable picture in the screen's pixel format, and the window's events. The device scales
// and converts each frame into the picture the window system lends it: as large as the
// window's drawable in real pixels, or the frame's own size where the window system scales it
// itself. The program's entry puts its target's under the display (display/sdl/,
// display/web/, or display/headless/ for --record and --timedemo); tests put a recording one
// in its place.

// A pixel format as a display reports it: bits per pixel (storage, not colour depth) and
// the channel masks of a little-endian pixel value; alpha's is 0 where there is none.
struct DisplayFormat {
    int bits = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

// The picture lent for one frame.
struct Picture {
    std::uint8_t* pixels = nullptr;
    int pitch = 0;              // bytes from one row to the next (may exceed a row's bytes)
    int width = 0, height = 0;  // its size in pixels
    bool fresh = true;          // it does not hold what was last written: all of it is to be written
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
    resized,       // the window's drawable changed size: its picture is to be made again
    lost,          // the connection to the screen broke (the compositor or X server went away);
                   // failure() says which
};

struct WindowSystem {
    // Starts the window system. False when there is no real screen to show a window on.
    virtual bool startVideo() = 0;
    // Where the window goes and how the picture is scaled where the window system scales it
    // itself: the screen full screen takes (1 the first as the window system lists them, 0 the
    // primary one) and the mode. Called before createWindow, which fails on a screen there
    // is not. One with a single screen whose picture the display scales ignores it.
    virtual void placeWindow(int /*screen*/, ScaleMode /*mode*/) {}
    // Why the last step that failed did, in the window system's words; "" if it cannot say.
    virtual std::string failure() { return ""; }
    // A window with this title, not yet shown: full screen over the whole of its screen, or,
    // when windowed, a resizable one of width x height (the frame's size).
    virtual bool createWindow(const char* title, int width, int height, bool windowed) = 0;
    // The pixel format of the screen the window is on; false when it cannot be told.
    virtual bool screenFormat(DisplayFormat& format) = 0;
    // The presentation chain. waitForFlip: each present waits for the screen's refresh.
    virtual bool createPresenter(bool waitForFlip) = 0;
    // The picture frames of width x height are shown through, in this format; obtained is the
    // format it really has. How large it is, lock says.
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
    // The picture to write this frame into. The display fills in the frame's size and fresh
    // before the call; the window system puts in the picture's pixels, pitch and size (the
    // frame's, or the window's drawable where it shows the picture one to one) and whether it
    // still holds what was written last.
    virtual bool lock(Picture& picture) = 0;
    virtual void unlock() = 0;
    // The part of the picture that the next present changes, the rest being as last
    // presented; empty when nothing changed. One that can show a part alone shows only that;
    // by default the whole picture is shown.
    virtual void markChanged(const PictureArea& /*area*/) {}
    // Shows the picture (scaled in the mode asked for, where it is the frame's size) and swaps
    // the chain, in step with the screen's refresh where the presenter waits for it. False
    // when the picture could not go where it goes (a recorded frame that cannot be written),
    // with failure() saying why.
    virtual bool present() = 0;
    // Shows the picture again as it was last presented, where the window was uncovered (at
    // the same size: after a resize the display presents anew).
    virtual void repaint() = 0;

    virtual void destroyPicture() = 0;
    virtual void destroyPresenter() = 0;
    virtual void destroyWindow() = 0;
    virtual void stopVideo() = 0;

protected:
    ~WindowSystem() = default;
};
