#pragma once
#include <string>
#include <vector>

#include "display/window_system.h"

// A window system without a screen, as a null video driver sits beside the real one: the
// display runs its usual open, convert, present and close on it, and only the last step
// differs. Its picture is a block of memory; its window has the focus from the start and
// never loses it. --record and --timedemo run on it. SIGINT and SIGTERM end them as the
// display ends the program on any window system.
constexpr const char* recordToStdout = "-";

class NullWindowSystem final : public WindowSystem {
public:
    // recordDirectory: each presented picture is written there as frame-NNNNNN.png, which
    // needs the picture in bgr24 (the bytes R, G, B); "-" (recordToStdout): the same bytes
    // go to standard output, one raw picture after another, for an encoder to read as it
    // goes; empty: pictures are only counted.
    // frameLimit: after that many presented pictures the window asks to be closed; 0: never.
    NullWindowSystem(std::string recordDirectory, long frameLimit);

    long presented() const { return presented_; }

    bool startVideo() override { return true; }
    bool createWindow(const char* title, int width, int height, bool windowed) override;
    bool screenFormat(DisplayFormat& format) override;
    bool createPresenter(bool waitForFlip) override;
    bool createPicture(const DisplayFormat& format, int width, int height, DisplayFormat& obtained) override;
    void showWindow() override {}
    void hideCursor() override {}
    void setScreenSaver(bool) override {}
    WindowEvent nextEvent() override;
    void waitForEvent(int) override {}
    void yield() override {}
    // The same block every frame, at the frame's size, holding what was written into it: the
    // display writes only what changed, as on a screen that keeps what it shows.
    bool lock(Picture& picture) override;
    void unlock() override {}
    // When recording, writes the picture; false for a frame that cannot be written, with
    // failure() naming the file and the cause.
    bool present() override;
    std::string failure() override { return failure_; }
    void repaint() override {}
    void destroyPicture() override;
    void destroyPresenter() override {}
    void destroyWindow() override {}
    void stopVideo() override {}

private:
    std::string directory_;
    std::string failure_;
    long frameLimit_;
    long presented_ = 0;
    bool focusGiven_ = false;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    bool pictureNew_ = true;
    std::vector<std::uint8_t> picture_;
};

// Creates the record directory if needed and checks that files can be created there. A
// directory that already holds frames (frame-*.png) is refused, so that a shorter recording
// cannot leave the end of an older one behind; with overwrite they are removed first, and
// nothing else. False with a one-line reason otherwise. For "-" it readies standard output
// instead: a reader that closes it makes a write fail rather than end the program.
bool prepareRecordDirectory(const std::string& directory, bool overwrite, std::string& error);
