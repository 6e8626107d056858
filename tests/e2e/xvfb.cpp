/*
 * Supports end-to-end tests on a virtual X server: it starts Xvfb and openbox as background
 * children, drives windows through xdotool, xprop and its own Xlib connections, and reads the
 * screen back through xwd. BackgroundProcess sends a child's output and errors to files under its
 * capture directory, reaps the child by polling, and reads its CPU time and context switches from
 * /proc. XvfbScreen learns its display name from a pipe that Xvfb writes to, and the other helpers
 * take that name as their display. Window ids pass between helpers as decimal strings, the form
 * xdotool prints, and are parsed with base-10 strtoul. Helpers that open their own connection
 * install a handler that ignores X errors, so a request on a window that is gone returns instead
 * of ending the tests.
 */
#include "tests/e2e/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Yields an empty string when the file cannot be opened, which cpuSeconds and voluntarySwitches
// then report as 0.
static std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& args, const std::string& cwd,
                                     const std::vector<std::string>& environment)
{
    // Output and errors go to files rather than pipes, so nothing blocks however much the child
    // writes, and out() and err() read the files back at any time.
    child = startProcess(args, cwd, environment, capture.path + "/out", capture.path + "/err");
}

BackgroundProcess::~BackgroundProcess()
{
    // Does nothing when the child never started or has already been reaped.
    if (child <= 0 || ended)
        return;
    // Asked first, so that an X server can remove its lock and socket; forced after a while.
    kill(-child, SIGTERM);
    // Waits up to 3 seconds; the direct kill below reaches the child even if the group signal did
    // not, and the blocking waitpid reaps it.
    if (!waitForExit(3)) {
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
    }
}

// Polls waitpid without blocking every 5 ms. A zero timeout checks once, and an error from waitpid
// counts as still running until the deadline.
bool BackgroundProcess::waitForExit(double seconds)
{
    if (ended)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        // Only a normal exit fills exitCode and only a signal fills signal; the other keeps its
        // prior value.
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            if (WIFEXITED(status))
                exitCode = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                signal = WTERMSIG(status);
            kill(-child, SIGKILL);  // anything it left behind
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool BackgroundProcess::running()
{
    // Reaps the child as a side effect, so after it returns false, ended is set and later waits
    // return at once.
    return !waitForExit(0);
}

double BackgroundProcess::cpuSeconds() const
{
    // Once the child has been reaped its /proc entry is gone, so this returns 0.
    const std::string stat = readFile("/proc/" + std::to_string(child) + "/stat");
    const auto close = stat.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos)
        return 0;
    // Skipping ") " leaves field 3 (the state) first, so the counter i matches the field numbers.
    // Example: utime 150 and stime 50 at 100 ticks a second give 2.0 seconds.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)  // fields 14 and 15: user and system time
        if (i >= 14)
            ticks += std::atol(field.c_str());
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

long BackgroundProcess::voluntarySwitches() const
{
    std::istringstream status(readFile("/proc/" + std::to_string(child) + "/status"));
    std::string line;
    const std::string key = "voluntary_ctxt_switches:";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return 0;
}

std::string BackgroundProcess::out() const { return readFile(capture.path + "/out"); }
std::string BackgroundProcess::err() const { return readFile(capture.path + "/err"); }

XvfbScreen::Pipe::Pipe()
{
    int ends[2];
    // When pipe fails, read and write keep their initial values.
    if (pipe(ends) == 0) {
        read = ends[0];
        write = ends[1];
    }
}

// Takes the first vector by value so that it can append to it and return it.
static std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// announce must be initialised before server, because its write end is in the command line, so it
// has to be declared before server.
XvfbScreen::XvfbScreen(int depth, int width, int height, const std::vector<std::string>& options)
    // -noreset: a server resets when its last client leaves, and refuses the next one meanwhile
    // (a program started just after another ended).
    : server(joined({"Xvfb", "-displayfd", std::to_string(announce.write), "-screen", "0",
                     std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth),
                     "-nolisten", "tcp", "-noreset"},
                    options),
             "", {})
{
    // Without closing the parent's copy of the write end, read would never see end of file if Xvfb
    // exited without writing.
    close(announce.write);
    std::string number;
    pollfd p{announce.read, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Xvfb writes its display number and a newline; reads go on until the newline arrives, for up
    // to 20 seconds, polling every 100 ms.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 100) > 0) {
            char buffer[32];
            const ssize_t n = ::read(announce.read, buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, std::size_t(n));
        }
    }
    close(announce.read);
    if (number.find('\n') == std::string::npos) {
        failure = "Xvfb did not start (is it installed?): " + server.err();
        return;
    }
    // Example: "1\n" becomes ":1".
    name = number.substr(0, number.find('\n'));
    name.insert(0, 1, ':');
}

// Signals only the server's pid, not its group, and reports whether it ended within 20 seconds.
bool XvfbScreen::kill(int signal)
{
    ::kill(server.pid(), signal);
    return server.waitForExit(20);
}

// connection stays null when the display cannot be opened; resize then reports it.
ScreenSizer::ScreenSizer(const std::string& display) { connection = XOpenDisplay(display.c_str()); }

ScreenSizer::~ScreenSizer()
{
    if (connection)
        XCloseDisplay(static_cast<Display*>(connection));
}

// Sizes the first CRTC on the first output. Returns an empty string on success and a description
// otherwise.
std::string ScreenSizer::resize(int width, int height)
{
    auto* d = static_cast<Display*>(connection);
    if (!d)
        return "cannot reach the X server";
    const Window root = DefaultRootWindow(d);
    int events = 0, errors = 0;
    if (!XRRQueryExtension(d, &events, &errors))
        return "the X server has no RandR";
    XRRScreenResources* resources = XRRGetScreenResources(d, root);
    if (!resources || resources->noutput < 1 || resources->ncrtc < 1) {
        if (resources)
            XRRFreeScreenResources(resources);
        return "the X server has no output to size";
    }
    RROutput output = resources->outputs[0];
    RRMode mode = 0;
    // An existing mode of exactly this size is reused; if several match, the last one wins.
    for (int i = 0; i < resources->nmode; ++i)
        if (int(resources->modes[i].width) == width && int(resources->modes[i].height) == height)
            mode = resources->modes[i].id;
    if (!mode) {
        std::string name = std::to_string(width) + "x" + std::to_string(height);
        XRRModeInfo info{};
        info.width = unsigned(width);
        info.height = unsigned(height);
        info.hTotal = unsigned(width);
        info.vTotal = unsigned(height);
        // With totals equal to the visible size, the refresh rate is dotClock / (hTotal × vTotal)
        // = 60 Hz; for 1024x768 the dot clock is 47185920.
        info.dotClock = 60ul * unsigned(width) * unsigned(height);
        // Points into the local string, which outlives the XRRCreateMode call.
        info.name = name.data();
        info.nameLength = unsigned(name.size());
        mode = XRRCreateMode(d, root, &info);
        XRRAddOutputMode(d, output, mode);
        XRRFreeScreenResources(resources);
        // Fetched again so that the resources include the mode just added.
        resources = XRRGetScreenResources(d, root);
    }
    XWindowAttributes now;
    XGetWindowAttributes(d, root, &now);
    // The screen holds its CRTC whole at every step: it grows first, and shrinks last.
    const int millimetres = 254 * width / 960;  // 96 dots an inch
    // Example: going from 800x600 to 1024x500, the screen becomes 1024x600, then the CRTC takes
    // the 1024x500 mode, then the screen shrinks to 1024x500.
    if (width > now.width || height > now.height)
        XRRSetScreenSize(d, root, std::max(width, now.width), std::max(height, now.height), millimetres,
                         254 * height / 960);
    const Status set = XRRSetCrtcConfig(d, resources, resources->crtcs[0], CurrentTime, 0, 0, mode, RR_Rotate_0,
                                        &output, 1);
    XRRSetScreenSize(d, root, width, height, millimetres, 254 * height / 960);
    XSync(d, False);
    XRRFreeScreenResources(resources);
    XGetWindowAttributes(d, root, &now);
    // Judged by the root window's size read back after XSync, not by the requests alone.
    if (set != RRSetConfigSuccess || now.width != width || now.height != height)
        return "the screen is " + std::to_string(now.width) + "x" + std::to_string(now.height) + " (CRTC status " +
               std::to_string(set) + ")";
    return "";
}

// Returns the first matching id, or an empty string when the time runs out; the do-while searches
// at least once even with zero seconds.
std::string waitForWindow(const std::string& display, const std::string& title, double seconds)
{
    // Asked again until found: a search fails outright when a window it looks at goes meanwhile
    // (one of a program that just ended, which a window manager takes down after it).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        // The anchors make the title match the whole window name, not part of it.
        const ProcessResult r = runProcess({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, "",
                                           {"DISPLAY=" + display}, seconds);
        if (r.exitCode == 0 && !r.out.empty())
            return r.out.substr(0, r.out.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return "";
}

bool xdotool(const std::string& display, const std::vector<std::string>& args)
{
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    // Each run is limited to 20 seconds; success means exit code 0.
    return runProcess(all, "", {"DISPLAY=" + display}, 20).exitCode == 0;
}

// A request on a window that is gone must not end the test process.
static int ignoreXErrors(::Display*, XErrorEvent*) { return 0; }

bool sendCloseRequest(const std::string& display, const std::string& window)
{
    // The handler is process-wide and is set before opening, so errors on this connection are
    // ignored too.
    XSetErrorHandler(ignoreXErrors);
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    // Asks the window's client to close itself through WM_DELETE_WINDOW rather than destroying the
    // window.
    e.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, Xlib sends the event to the client that created the window; a
    // nonzero result means the event was converted and queued, not that it was handled.
    const bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
    // Makes the server process the request, and report any error, before the connection closes.
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}

// Returns -1 without a display or the Damage extension, otherwise the number of damage events
// during the whole period; 0 means nothing was drawn.
int countDrawing(const std::string& display, const std::string& window, double seconds)
{
    XSetErrorHandler(ignoreXErrors);
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return -1;
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(d, &eventBase, &errorBase)) {
        XCloseDisplay(d);
        return -1;
    }
    // Raw rectangles give one event for each drawn rectangle, so the count is of rectangles, not
    // of frames.
    const Damage damage = XDamageCreate(d, std::strtoul(window.c_str(), nullptr, 10), XDamageReportRawRectangles);
    // Ensures the damage object exists before the counting period starts.
    XSync(d, False);
    int count = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            count += e.type == eventBase + XDamageNotify;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XDamageDestroy(d, damage);
    XCloseDisplay(d);
    return count;
}

FocusThief::FocusThief(const std::string& display, int x, int y)
{
    XSetErrorHandler(ignoreXErrors);
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return;
    // A 64x64 window; the open connection keeps it on the screen until the destructor.
    const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, 64, 64, 0, 0, 0);
    // Where it is asked to be, also under a window manager.
    XSetWindowAttributes attributes{};
    // At the origin, the window is left to the window manager to place.
    attributes.override_redirect = x != 0 || y != 0;
    XChangeWindowAttributes(d, w, CWOverrideRedirect, &attributes);
    // StructureNotifyMask is what delivers the MapNotify waited for below.
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    XEvent e;
    do
        XNextEvent(d, &e);
    while (e.type != MapNotify);  // focus can only go to a window on the screen
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    // Stays null when the display cannot be opened.
    connection = d;
}

// Polls xprop every 50 ms for up to 20 seconds; ready_ is set only when the root's property holds
// a window id, and failure is set otherwise.
WindowManager::WindowManager(const std::string& display)
    : process({"openbox", "--sm-disable"}, "", {"DISPLAY=" + display})
{
    // Ready once it has claimed the screen, as EWMH says a window manager announces itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        const ProcessResult r = runProcess({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, "", {"DISPLAY=" + display});
        if (r.out.find("window id #") != std::string::npos) {
            ready_ = true;
            return;
        }
        // Stops waiting as soon as openbox has ended, instead of running out the 20 seconds.
        if (!process.running()) {
            failure = "openbox ended (is it installed? test.sh installs it): " + process.err();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    failure = "openbox did not claim the screen: " + process.err();
}

bool windowPart(const std::string& display, const std::string& window, ScreenPart& part)
{
    XSetErrorHandler(ignoreXErrors);
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    const ::Window w = std::strtoul(window.c_str(), nullptr, 10);
    XWindowAttributes attributes{};
    ::Window child;
    // The translation is skipped when the attributes cannot be read; left and top are the window's
    // origin in root coordinates.
    const bool known = XGetWindowAttributes(d, w, &attributes) &&
                       XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &part.left, &part.top, &child);
    // The attributes are zeroed first, so an unknown window gives a size of 0x0.
    part.width = attributes.width;
    part.height = attributes.height;
    XCloseDisplay(d);
    return known;
}

ClientWindow::ClientWindow(const std::string& display, int x, int y, int width, int height, bool white)
{
    XSetErrorHandler(ignoreXErrors);
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return;
    XSetWindowAttributes attributes{};
    // Override-redirect keeps any window manager from moving or decorating it, and the server
    // fills it with the chosen background, giving a known colour in screenshots.
    attributes.override_redirect = True;
    attributes.background_pixel = white ? WhitePixel(d, DefaultScreen(d)) : BlackPixel(d, DefaultScreen(d));
    const ::Window w = XCreateWindow(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), 0,
                                     CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                     &attributes);
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    XEvent e;
    // Returns only once the window is on the screen.
    do
        XNextEvent(d, &e);
    while (e.type != MapNotify);
    connection = d;
    window = w;
}

ClientWindow::~ClientWindow()
{
    if (connection)
        XCloseDisplay(static_cast<::Display*>(connection));  // the window goes with it
}

std::string ClientWindow::hex() const
{
    char text[32];
    // Example: window 4194305 gives "0x400001".
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

bool ClientWindow::resize(int width, int height)
{
    // False after destroy() or when the display could not be opened.
    if (!connection || !window)
        return false;
    ::Display* d = static_cast<::Display*>(connection);
    XResizeWindow(d, window, unsigned(width), unsigned(height));
    // Waits until the server has applied the new size.
    XSync(d, False);
    return true;
}

void ClientWindow::destroy()
{
    if (!connection || !window)
        return;
    ::Display* d = static_cast<::Display*>(connection);
    XDestroyWindow(d, window);
    XSync(d, False);
    // Later resize and destroy calls become no-ops; the connection stays open until the
    // destructor.
    window = 0;
}

std::string rootWindow(const std::string& display)
{
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return "";
    // Decimal, the form the other helpers parse.
    const std::string id = std::to_string(DefaultRootWindow(d));
    XCloseDisplay(d);
    return id;
}

FocusThief::~FocusThief()
{
    if (connection)
        XCloseDisplay(static_cast<::Display*>(connection));  // the window goes with it
}

void Screenshot::channels(int x, int y, int& red, int& green, int& blue) const
{
    // x and y must lie within width and height.
    const std::uint32_t v = pixels[std::size_t(y) * width + x];
    auto field = [v](std::uint32_t mask) {
        // Shifts each masked field down to bit 0: with v 0x12ab34, mask 0xff0000 gives 18 and mask
        // 0xff00 gives 171. A zero mask gives 0 without calling ctz on zero.
        return mask ? int((v & mask) >> __builtin_ctz(mask)) : 0;
    };
    red = field(redMask);
    green = field(greenMask);
    blue = field(blueMask);
}

// The caller must ensure that four bytes exist at at.
static std::uint32_t bigEndian32(const std::string& data, std::size_t at)
{
    return std::uint32_t(std::uint8_t(data[at])) << 24 | std::uint32_t(std::uint8_t(data[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(data[at + 2])) << 8 | std::uint32_t(std::uint8_t(data[at + 3]));
}

bool takeScreenshot(const std::string& display, Screenshot& shot, std::string& error)
{
    const ProcessResult r = runProcess({"xwd", "-root", "-silent", "-display", display}, "", {}, 30);
    const std::string& data = r.out;
    // Fewer than 100 bytes cannot hold the 25 header fields read below.
    if (r.exitCode != 0 || data.size() < 100) {
        error = "xwd failed: " + r.err;
        return false;
    }
    // The header is 25 big-endian 32-bit fields; colour entries of 12 bytes follow, then rows.
    auto field = [&](int index) { return bigEndian32(data, std::size_t(index) * 4); };
    // XWD header fields: 0 header size, 2 pixmap format, 4 and 5 size, 7 byte order, 11 bits per
    // pixel, 12 bytes per line, 14 to 16 colour masks, 19 colour count.
    const std::uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const std::uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const std::uint32_t colours = field(19);
    // Example: 256 colour entries put the first row 3072 bytes after the header.
    const std::size_t start = std::size_t(headerSize) + std::size_t(colours) * 12;
    // Format 2 is ZPixmap. A height of 0 is accepted and gives an empty picture.
    if (format != 2 || width == 0 || width > 8192 || height > 8192) {
        error = "unexpected xwd output";
        return false;
    }
    // Windows of other visuals on the screen make xwd compose a 24-bit picture: 3 bytes a
    // pixel, in rows as far apart as 4 would need.
    const std::uint32_t bytes = bitsPerPixel / 8;
    // Every row must fit in the data, and each row must hold width pixels: 100 pixels at 3 bytes
    // need at least 300 bytes a line.
    if ((bytes != 2 && bytes != 3 && bytes != 4) || start + std::size_t(bytesPerLine) * height > data.size() ||
        bytesPerLine < width * bytes) {
        error = "unexpected xwd output";
        return false;
    }
    shot.width = int(width);
    shot.height = int(height);
    shot.redMask = field(14);
    shot.greenMask = field(15);
    shot.blueMask = field(16);
    shot.pixels.resize(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = start + std::size_t(y) * bytesPerLine + std::size_t(x) * bytes;
            std::uint32_t v = 0;
            for (std::uint32_t b = 0; b < bytes; ++b) {
                const std::uint32_t byte = std::uint8_t(data[at + b]);
                // Example: bytes 34 12 00 give 0x1234 least significant first, and 0x341200
                // otherwise.
                v |= byteOrder == 0 ? byte << (8 * b) : byte << (8 * (bytes - 1 - b));  // 0: least significant first
            }
            shot.pixels[std::size_t(y) * width + x] = v;
        }
    return true;
}
