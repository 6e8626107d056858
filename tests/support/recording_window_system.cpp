/*
 * Each window call notes itself, and the picture that lock lends is a real byte buffer, so present
 * can tell whether the display wrote anything but zeros into it. createPicture sets the bytes per
 * pixel and makes the first buffer, lock remakes it when the frame's size changes, and present
 * scans it.
 */
#include "tests/support/recording_window_system.h"

#include <algorithm>
#include <cstdio>

#include "display/converters.h"

DisplayFormat displayFormatNamed(const char* name)
{
    // The result of findPixelFormat is used without a check, so name must be one it knows.
    const PixelFormat& f = *findPixelFormat(name);
    return {f.bits, f.redMask, f.greenMask, f.blueMask, f.alphaMask};
}

std::string describe(const DisplayFormat& f)
{
    char text[64];
    // Masks are printed in hex; the alpha mask, only when not 0, follows in decimal after ",a".
    std::snprintf(text, sizeof text, "%d,%x,%x,%x", f.bits, f.redMask, f.greenMask, f.blueMask);
    if (f.alphaMask)
        return text + std::string(",a") + std::to_string(f.alphaMask);
    return text;
}

bool RecordingWindowSystem::startVideo()
{
    note("startVideo");
    return videoWorks;
}

void RecordingWindowSystem::placeWindow(int screen, ScaleMode mode)
{
    note("place " + std::to_string(screen) + " " + scaleModeName(mode));
}

bool RecordingWindowSystem::createWindow(const char* title, int width, int height, bool windowed)
{
    note("window " + std::string(title) + " " + std::to_string(width) + "x" + std::to_string(height) +
         (windowed ? " windowed" : " fullscreen"));
    return windowWorks;
}

bool RecordingWindowSystem::screenFormat(DisplayFormat& format)
{
    note("screenFormat");
    format = screen;
    return screenKnown;
}

bool RecordingWindowSystem::createPresenter(bool waitForFlip)
{
    note(waitForFlip ? "presenter waiting" : "presenter");
    return waitForFlip ? waitingPresenterWorks : plainPresenterWorks;
}

bool RecordingWindowSystem::createPicture(const DisplayFormat& format, int width, int height, DisplayFormat& obtained)
{
    note("picture " + describe(format));
    // A format works when its description equals that of some named format in picturesThatWork, so
    // formats with the same bits and masks count as one.
    const bool works = std::any_of(picturesThatWork.begin(), picturesThatWork.end(), [&](const std::string& name) {
        return describe(displayFormatNamed(name.c_str())) == describe(format);
    });
    if (!works)
        return false;
    // With pictureComesBackAs8Bits the obtained format is 8 bits with masks 0xE0, 0x1C, 0x3,
    // whatever was asked for.
    obtained = pictureComesBackAs8Bits ? DisplayFormat{8, 0xE0, 0x1C, 0x3} : format;
    // Bytes per pixel come from the format asked for, not the one handed back; the buffer takes
    // screenWidth and screenHeight where they are set.
    bytesPerPixel = format.bits / 8;
    makePicture(screenWidth ? screenWidth : width, screenHeight ? screenHeight : height);
    return true;
}

void RecordingWindowSystem::makePicture(int width, int height)
{
    rowBytes = width * bytesPerPixel;
    rows = height;
    // Thirteen bytes of padding keep rows apart: 640 pixels of 4 bytes give rowBytes 2560 and
    // pitch 2573. The 0xEE fill makes any byte the display leaves unwritten count as not black.
    pitch = rowBytes + 13;
    picture.assign(std::size_t(pitch) * std::size_t(height), 0xEE);
}

void RecordingWindowSystem::showWindow() { note("showWindow"); }
void RecordingWindowSystem::hideCursor() { note("hideCursor"); }
void RecordingWindowSystem::setScreenSaver(bool enabled) { note(enabled ? "screenSaver on" : "screenSaver off"); }

WindowEvent RecordingWindowSystem::nextEvent()
{
    if (events.empty())
        return WindowEvent::none;
    const WindowEvent e = events.front();
    events.pop_front();
    return e;
}

void RecordingWindowSystem::waitForEvent(int milliseconds) { note("wait " + std::to_string(milliseconds)); }
void RecordingWindowSystem::yield() { note("yield"); }

bool RecordingWindowSystem::lock(Picture& lent)
{
    note("lock");
    const int width = screenWidth ? screenWidth : lent.width, height = screenHeight ? screenHeight : lent.height;
    // The buffer is remade only when the row length in bytes or the row count differs, e.g. a
    // 640x480 frame after a 320x240 one.
    const bool made = width * bytesPerPixel != rowBytes || height != rows;
    if (made)
        makePicture(width, height);
    lent.pixels = picture.data();
    lent.pitch = pitch;
    lent.width = width;
    lent.height = height;
    // The lent picture is fresh when just made, or on every lock when keepsPicture is false.
    lent.fresh = made || !keepsPicture;
    // The picture is lent even when lockWorks is false; only the answer says the lock failed.
    return lockWorks;
}

void RecordingWindowSystem::unlock() { note("unlock"); }

void RecordingWindowSystem::markChanged(const PictureArea& area)
{
    changed = area;
    note("changed " + std::to_string(area.x) + "," + std::to_string(area.y) + " " + std::to_string(area.width) + "x" +
         std::to_string(area.height));
}

bool RecordingWindowSystem::present()
{
    note("present");
    // A failing present counts in neither presents nor nonBlackPresents.
    if (!presentFailure.empty())
        return false;
    ++presents;
    // Only the rowBytes of each row are scanned, never the padding, and the scan stops at the
    // first row holding a byte that is not 0, so each present adds at most one.
    for (int y = 0; y < rows; ++y) {
        const auto row = picture.begin() + std::ptrdiff_t(y) * pitch;
        if (std::any_of(row, row + rowBytes, [](std::uint8_t b) { return b != 0; })) {
            ++nonBlackPresents;
            break;
        }
    }
    return true;
}

void RecordingWindowSystem::repaint() { note("repaint"); }

void RecordingWindowSystem::destroyPicture() { note("destroyPicture"); }
void RecordingWindowSystem::destroyPresenter() { note("destroyPresenter"); }
void RecordingWindowSystem::destroyWindow() { note("destroyWindow"); }
void RecordingWindowSystem::stopVideo() { note("stopVideo"); }

std::string RecordingWindowSystem::takeCalls()
{
    // Clears the list notes go to, which may be the log shared with a platform.
    std::vector<std::string>& list = log ? *log : calls;
    std::string all;
    for (const std::string& c : list)
        all += (all.empty() ? "" : ", ") + c;
    list.clear();
    return all;
}
