#pragma once
#include <string>

#include "display/window_system.h"

// One way the picture reaches the screen: the window's own surface, a compositor's shared
// memory buffers, a renderer's texture. A window system that has several holds the one it
// chose and passes the picture's calls on to it; the window and its events stay its own.
struct ScreenWay {
    virtual ~ScreenWay() = default;
    // The pixel format the screen itself keeps, where this way knows it (no conversion after
    // ours); false where it does not.
    virtual bool nativeFormat(DisplayFormat& /*format*/) { return false; }
    // Pictures will come in this format; obtained is the one they really have. False when this
    // way cannot take it.
    virtual bool setFormat(const DisplayFormat& format, DisplayFormat& obtained) = 0;
    // Puts black on the window at once: a compositor maps a window only once it has shown
    // something, and one uncovered before the first frame shows black.
    virtual void showBlack() = 0;
    // As WindowSystem::lock: the picture to write this frame into, at the size the way keeps.
    virtual bool lock(Picture& picture) = 0;
    virtual void unlock() {}
    virtual void markChanged(const PictureArea& area) = 0;
    // Shows what changed, paced by the screen's refresh. False when it cannot go where it goes.
    virtual bool present() = 0;
    // Shows the last picture again where the window was uncovered.
    virtual void repaint() = 0;
    // The window's drawable changed size: the next lock makes the picture anew.
    virtual void resized() {}
    // Why present failed, where the way can say better than its window system.
    virtual std::string failure() { return ""; }
};
