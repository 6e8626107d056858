#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

// What the end-to-end display tests need: a process left running in the background, a
// private Xvfb screen, and the few X requests a user or a window manager would make.

// A process in its own process group, ended with everything it started when destroyed.
class BackgroundProcess {
public:
    // Starts args[0] in directory cwd with these changes to our environment ("NAME=value";
    // "NAME=" unsets NAME). Its output goes to files, readable with out() and err().
    BackgroundProcess(const std::vector<std::string>& args, const std::string& cwd,
                      const std::vector<std::string>& environment);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    pid_t pid() const { return child; }
    // Waits up to seconds for the process to end. True once it has; its exit code is then in
    // exitCode (-1 when a signal ended it, signal set).
    bool waitForExit(double seconds);
    bool running();
    // Processor time it has used so far (user and system), in seconds.
    double cpuSeconds() const;
    // How often its main thread has given up the processor of its own accord (sleeping or
    // waiting) so far.
    long voluntarySwitches() const;
    std::string out() const;
    std::string err() const;

    int exitCode = -1;
    int signal = 0;

private:
    TempDir capture;
    pid_t child = -1;
    bool ended = false;
};

// An Xvfb server on a free display number with one screen of this size and depth, and no
// window manager; options are more of the server's ("-wr": a white root window).
class XvfbScreen {
public:
    explicit XvfbScreen(int depth, int width = 640, int height = 480, const std::vector<std::string>& options = {});
    bool ready() const { return !name.empty(); }
    const std::string& display() const { return name; }  // ":N"
    std::string log() const { return server.err(); }     // what the server wrote on stderr
    pid_t pid() const { return server.pid(); }           // to stop it, as a frozen compositor stops
    std::string failure;                                 // why it did not start
    // Ends the server with this signal, as a crash or a user would, and waits until it has.
    bool kill(int signal);

private:
    struct Pipe {
        int read = -1, write = -1;
        Pipe();
    };
    Pipe announce;  // made first: the server is started with its write end, to announce its number
    BackgroundProcess server;
    std::string name;
};

// Changes the size of a screen through RandR, as xrandr does with a mode of that size: the
// mode made where the screen's output lacks it, its CRTC and the screen set to it. Xvfb gives
// up a mode (and so the size) as soon as the client that made it leaves, so this keeps its
// connection for as long as it lives. Xvfb cannot grow a screen past the size it started with.
class ScreenSizer {
public:
    explicit ScreenSizer(const std::string& display);
    ~ScreenSizer();
    ScreenSizer(const ScreenSizer&) = delete;
    ScreenSizer& operator=(const ScreenSizer&) = delete;
    // "" once the server has done it, else why not.
    std::string resize(int width, int height);

private:
    void* connection = nullptr;
};

// A window manager (openbox) on display, running once constructed if ready().
class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    bool ready() const { return ready_; }
    std::string failure;

private:
    BackgroundProcess process;
    bool ready_ = false;
};

// A rectangle of the screen: a window's, at (left, top).
struct ScreenPart {
    int left = 0, top = 0, width = 0, height = 0;
};
// Where the window is on the screen, its frame left out; false when it cannot be told.
bool windowPart(const std::string& display, const std::string& window, ScreenPart& part);

// The id of the top-level window titled exactly title once it is mapped, or "" after seconds.
std::string waitForWindow(const std::string& display, const std::string& title, double seconds);
// Runs xdotool with these arguments on display; true when it succeeded.
bool xdotool(const std::string& display, const std::vector<std::string>& args);
// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
bool sendCloseRequest(const std::string& display, const std::string& window);

// How many times the window's contents are drawn in the next seconds (damage reports, so a
// frame may count more than once); -1 when that cannot be watched.
int countDrawing(const std::string& display, const std::string& window, double seconds);

// Another client's window that takes the keyboard focus while it lives, at (x, y): off the
// screen, it takes the focus without covering anything.
class FocusThief {
public:
    explicit FocusThief(const std::string& display, int x = 0, int y = 0);
    ~FocusThief();
    bool ok() const { return connection != nullptr; }

private:
    void* connection = nullptr;
};

// A window of another client, as xscreensaver makes for its hacks: at (x, y), black (or
// white), mapped, and override-redirect, so that it is where it was asked to be with or
// without a window manager. It lives as long as this, unless destroyed first.
class ClientWindow {
public:
    ClientWindow(const std::string& display, int x, int y, int width, int height, bool white = false);
    ~ClientWindow();
    ClientWindow(const ClientWindow&) = delete;
    ClientWindow& operator=(const ClientWindow&) = delete;
    bool ok() const { return window != 0; }
    unsigned long id() const { return window; }
    std::string decimal() const { return std::to_string(window); }  // as the helpers here take it
    std::string hex() const;                                       // as xscreensaver writes it
    // Done once the server has done it.
    bool resize(int width, int height);
    void destroy();

private:
    void* connection = nullptr;
    unsigned long window = 0;
};

// The root window's id, in decimal; "" when the display cannot be opened.
std::string rootWindow(const std::string& display);

// A picture of the whole screen taken with xwd.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    std::vector<std::uint32_t> pixels;  // the screen's own pixel values, row after row

    // The channels of a pixel at the screen's precision (5 or 6 bits on a 16-bit screen).
    void channels(int x, int y, int& red, int& green, int& blue) const;
};
// False with a reason in error when xwd fails or writes something we do not read.
bool takeScreenshot(const std::string& display, Screenshot& shot, std::string& error);
