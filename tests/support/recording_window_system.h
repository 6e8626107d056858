#pragma once
#include <deque>
#include <string>
#include <vector>

#include "display/window_system.h"

// A window system that writes down what the display asks of it and answers as a test sets
// it up; it never touches a screen. Its calls go to `log`, its own list unless a test points
// it at another (to see them in order with a platform's).
struct RecordingWindowSystem final : WindowSystem {
    bool videoWorks = true, windowWorks = true, waitingPresenterWorks = true, plainPresenterWorks = true;
    bool screenKnown = true;
    DisplayFormat screen = {32, 0xFF0000, 0xFF00, 0xFF};
    std::vector<std::string> picturesThatWork{"rgb32", "bgr32", "rgb24", "bgr24", "rgb565", "bgr565", "rgb555", "bgr555"};
    bool pictureComesBackAs8Bits = false;
    bool lockWorks = true;
    std::string presentFailure;  // not empty: present fails, and failure() says this
    std::deque<WindowEvent> events;
    // The picture lock lends: this size (0: the frame's), and whether it keeps what was
    // written into it (then it is fresh only when made, at a new size).
    int screenWidth = 0, screenHeight = 0;
    bool keepsPicture = false;

    int pitch = 0;
    int rowBytes = 0;
    int rows = 0;
    int bytesPerPixel = 0;
    std::vector<std::uint8_t> picture;
    PictureArea changed;  // as the display last marked it
    int presents = 0;
    int nonBlackPresents = 0;  // presents of a picture with any byte not 0
    std::vector<std::string> calls;
    std::vector<std::string>* log = nullptr;  // null: calls

    bool startVideo() override;
    void placeWindow(int screen, ScaleMode mode) override;
    bool createWindow(const char* title, int width, int height, bool windowed) override;
    bool screenFormat(DisplayFormat& format) override;
    bool createPresenter(bool waitForFlip) override;
    bool createPicture(const DisplayFormat& format, int width, int height, DisplayFormat& obtained) override;
    void showWindow() override;
    void hideCursor() override;
    void setScreenSaver(bool enabled) override;
    WindowEvent nextEvent() override;
    void waitForEvent(int milliseconds) override;
    void yield() override;
    bool lock(Picture& lent) override;
    void unlock() override;
    void markChanged(const PictureArea& area) override;
    bool present() override;
    std::string failure() override { return presentFailure; }
    void repaint() override;
    void destroyPicture() override;
    void destroyPresenter() override;
    void destroyWindow() override;
    void stopVideo() override;

    void note(const std::string& call) { (log ? *log : calls).push_back(call); }
    // A picture of this size, in the format made, all bytes 0xEE; the rows further apart
    // than their bytes.
    void makePicture(int width, int height);
    // The calls so far joined by ", ", and forgotten.
    std::string takeCalls();
};

// A format by its command-line name, as a display reports it.
DisplayFormat displayFormatNamed(const char* name);
// "bits,red,green,blue" in hex, as the recording writes formats down.
std::string describe(const DisplayFormat& f);
