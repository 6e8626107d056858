#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/xvfb.h"

// One output of a headless compositor: its mode in pixels and its scale. Outputs lie side by
// side, HEADLESS-1 leftmost.
struct SwayOutput {
    int width = 0, height = 0;
    double scale = 1;
};

// A private headless Wayland compositor (sway on wlroots' headless backend, drawn with pixman,
// no Xwayland) with outputs of these sizes, and the few things a user or the compositor
// does to a window there: keys from a virtual keyboard, a close request, a screenshot.
// sway refuses to run as root: run by root, it runs as the user nobody, which every Debian
// system has, so nothing is created; its runtime directory goes with the session.
class SwaySession {
public:
    explicit SwaySession(const std::vector<SwayOutput>& outputs);
    SwaySession(int width, int height) : SwaySession(std::vector<SwayOutput>{{width, height}}) {}
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;

    bool ready() const { return !waylandDisplay.empty(); }
    // Ends the compositor with this signal, as a crash or a user would, and waits until it has.
    bool kill(int signal);
    std::string failure;  // why it did not start, or why the keyboard did not come

    // What a client needs in its environment to reach this compositor and no other display.
    std::vector<std::string> clientEnvironment() const;
    // A virtual keyboard that stays until removed: windows get the keyboard focus only while the
    // seat has a keyboard. Waits until the compositor lists it; false with a reason in failure.
    bool addKeyboard();
    void removeKeyboard();
    // Presses and releases one key (an XKB key name) on a keyboard of its own.
    bool typeKey(const std::string& key) const;
    // swaymsg with these arguments; its exit code 0 when the compositor did what was asked.
    struct Reply {
        int exitCode = -1;
        std::string text;  // stdout and stderr
    };
    Reply swaymsg(const std::vector<std::string>& args) const;
    // The app_id of every window the compositor has mapped ("null" for a window without one).
    std::vector<std::string> appIds() const;
    // The whole output (named, as HEADLESS-2; empty: all of them) as the compositor shows it
    // in its pixels, 8 bits a channel; false with a reason.
    bool takeScreenshot(Screenshot& shot, std::string& error, const std::string& output = "") const;

private:
    TempDir home;  // holds the runtime directory and the configuration
    std::string runtime, ipcSocket, waylandDisplay;
    std::unique_ptr<BackgroundProcess> server;
    std::unique_ptr<BackgroundProcess> keyboard;
};
