#include "display/display.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "base/termination.h"
#include "display/window_system.h"

// The device's state, one for the life of the process. What stands for what on a window
// system of today, where no program owns the screen:
// - the exclusive full-screen mode is a window over the whole desktop, our picture scaled
//   into it; the mode's depth is the picture's pixel format, tried at 32, 24, 16 bits;
// - the flipping chain is the presenter, a renderer whose present swaps the window's buffers:
//   one that waits for the screen's refresh stands for the chain of two back buffers, one
//   that does not for the chain of one;
// - the back buffer is the picture the window system lends for each frame, which the device
//   scales and converts the frame into; the frame last shown is kept, so a lost or resized
//   picture is restored from it;
// - the application's activation is the window's keyboard focus.
namespace {
struct Display {
    CloseHandlerList closeHandlers;
    PixelConverter converter = nullptr;
    int bytesPerPixel = 0;
    Scaler scaler;  // keeps the frame last shown, for a window resized while paused
    int width = 0;
    int height = 0;
    bool active = false;  // the window has the focus; frames are shown only then
    bool exposed = false;  // uncovered since the last frame shown
    bool resized = false;  // the picture's size changed since the last frame shown
    bool behind = false;   // a frame went by unshown: what changed since the last shown is not known
    std::string failure;
    bool videoUp = false, windowUp = false, presenterUp = false, pictureUp = false;
    DisplayOptions options;
    WindowSystem* system = nullptr;
};
}  // namespace

static Display display;

// How long a pass of the loop waits for the window's events while paused. The loop goes on
// (the clock and the scenes advance), twenty passes a second, which costs next to nothing.
static constexpr int pauseMilliseconds = 50;

void displaySetOptions(const DisplayOptions& options)
{
    display.options = options;
}

void displayUseWindowSystem(WindowSystem& system)
{
    display.system = &system;
}

void* displayWindow()
{
    return display.windowUp ? display.system->nativeWindow() : nullptr;
}

static DisplayFormat formatOf(const PixelFormat& f)
{
    return {f.bits, f.redMask, f.greenMask, f.blueMask, f.alphaMask};
}

static PixelConverter converterFor(const DisplayFormat& f)
{
    return chooseConverter(f.bits, f.redMask, f.greenMask, f.blueMask, f.alphaMask);
}

// The picture's format. A forced one is the only one tried. Otherwise the screen's own comes
// first when we can write it (no conversion after ours), then 32, 24 and 16 bits in turn.
static bool createPicture(WindowSystem& ws, DisplayFormat& obtained)
{
    DisplayFormat tries[4];
    int count = 0;
    if (display.options.format) {
        tries[count++] = formatOf(*display.options.format);
    } else {
        DisplayFormat screen;
        if (ws.screenFormat(screen) && converterFor(screen))
            tries[count++] = screen;
        for (const char* name : {"rgb32", "rgb24", "rgb565"})
            tries[count++] = formatOf(*findPixelFormat(name));
    }
    for (int i = 0; i < count; ++i)
        if (ws.createPicture(tries[i], display.width, display.height, obtained))
            return true;
    return false;
}

// Notes why the open failed, with the window system's own words where it has them.
static bool failed(WindowSystem& ws, const char* step)
{
    const std::string why = ws.failure();
    display.failure = why.empty() ? step : std::string(step) + " (" + why + ")";
    return false;
}

bool displayOpen(const char* title, int width, int height)
{
    display.width = width;
    display.height = height;
    display.closeHandlers = CloseHandlerList{};
    display.active = false;
    display.exposed = false;
    display.resized = false;
    display.behind = false;
    display.scaler = Scaler{};
    display.failure.clear();
    if (!display.system) {
        display.failure = "no window system to open it on";
        return false;
    }
    WindowSystem& ws = *display.system;

    if (!(display.videoUp = ws.startVideo()))
        return failed(ws, "no screen to show a window on");
    ws.placeWindow(display.options.screen, display.options.scale);
    if (!(display.windowUp = ws.createWindow(title, width, height, display.options.windowed)))
        return failed(ws, "the window could not be made");
    // Two back buffers, else one; no chain, no display.
    if (!(display.presenterUp = ws.createPresenter(true) || ws.createPresenter(false)))
        return failed(ws, "nothing can draw into the window");
    DisplayFormat obtained;
    if (!(display.pictureUp = createPicture(ws, obtained)))
        return failed(ws, "the screen takes none of our pixel formats");
    display.converter = converterFor(obtained);
    display.bytesPerPixel = obtained.bits / 8;
    if (!display.converter)
        return failed(ws, "the screen takes none of our pixel formats");
    ws.showWindow();
    ws.hideCursor();
    ws.setScreenSaver(false);
    return true;
}

const char* displayFailure()
{
    return display.failure.c_str();
}

bool displayAddCloseHandler(CloseHandler handler)
{
    return display.closeHandlers.add(handler);
}

static void answerEvents(WindowSystem& ws)
{
    // SIGINT and SIGTERM end the program as a close request does.
    if (terminationRequested())
        displayClose();
    for (WindowEvent e = ws.nextEvent(); e != WindowEvent::none; e = ws.nextEvent()) {
        switch (e) {
        case WindowEvent::focusGained:
            display.active = true;
            break;
        case WindowEvent::focusLost:
            display.active = false;
            break;
        case WindowEvent::exposed:
            display.exposed = true;
            break;
        case WindowEvent::resized:
            display.resized = true;
            break;
        case WindowEvent::escapeKey:
        case WindowEvent::closeRequest:
            displayClose();
        case WindowEvent::lost:  // nothing can be shown any more: a failure, not a close
            std::fprintf(stderr, "brinkhoef: %s\n", ws.failure().c_str());
            displayClose(1);
        case WindowEvent::otherKey:  // swallowed
        case WindowEvent::other:
        case WindowEvent::none:
            break;
        }
    }
}

// Scales and converts the frame (null: the last one shown) into the picture the window system
// lends, and shows it: what the changes reach, or all of it where the window lost what it
// showed (uncovered).
static bool show(WindowSystem& ws, const Pixel* pixels, std::span<const PictureArea> changed, bool all)
{
    Picture picture;
    picture.width = display.width;
    picture.height = display.height;
    const PictureArea whole{0, 0, display.width, display.height};
    if (!ws.lock(picture)) {
        display.behind = true;
        return false;
    }
    display.scaler.plan(display.options.scale, display.width, display.height, picture.width, picture.height);
    if (!pixels)
        pixels = display.scaler.lastFrame();
    if (display.behind)
        changed = {&whole, 1};
    display.behind = false;
    const PictureArea written = display.scaler.scale(pixels, changed, display.converter, display.bytesPerPixel,
                                                     picture.pixels, picture.pitch, picture.fresh);
    ws.unlock();
    ws.markChanged(all ? PictureArea{0, 0, picture.width, picture.height} : written);
    if (!ws.present()) {
        std::fprintf(stderr, "brinkhoef: %s\n", ws.failure().c_str());
        displayClose(2);
    }
    return true;
}

bool displayPresent(const Pixel* pixels, std::span<const PictureArea> changed)
{
    WindowSystem& ws = *display.system;
    answerEvents(ws);
    if (!display.active) {
        // Nothing new is shown, but what was shown comes back where another window left, or
        // at the window's new size.
        if (display.resized)
            show(ws, nullptr, {}, true);
        else if (display.exposed)
            ws.repaint();
        display.exposed = display.resized = false;
        // This frame goes unshown, so the next one shown may differ from the last anywhere.
        display.behind = true;
        // Waiting for the window's events rather than a fixed sleep keeps Escape, a close
        // request and the focus prompt, while the pause costs next to no processor time.
        ws.waitForEvent(pauseMilliseconds);
        answerEvents(ws);
        return true;
    }
    const bool all = display.exposed || display.resized;
    display.exposed = display.resized = false;
    if (!show(ws, pixels, changed, all))
        return false;
    ws.yield();
    return true;
}

bool displayPresent(const Pixel* pixels)
{
    const PictureArea whole{0, 0, display.width, display.height};
    return displayPresent(pixels, {&whole, 1});
}

void displayClose(int exitCode)
{
    WindowSystem* ws = display.system;
    if (display.pictureUp)
        ws->destroyPicture();
    if (display.presenterUp)
        ws->destroyPresenter();
    if (display.windowUp)
        ws->destroyWindow();
    // The screen saver is the window system's to switch, so it goes back on while that is
    // still up, just before it stops.
    if (display.videoUp) {
        ws->setScreenSaver(true);
        ws->stopVideo();
    }
    display.pictureUp = display.presenterUp = display.windowUp = display.videoUp = false;
    display.closeHandlers.runAll();
    std::exit(exitCode);
}
