/*
 * Runs a private sway compositor on the headless backend and lets a test drive it from outside.
 * The constructor writes a configuration that sets each output's mode, scale and position,
 * prepares a runtime directory (handing it to the user nobody when run as root) and starts sway
 * with an environment cut off from any other display. It then polls until the IPC socket answers
 * and a wayland-* socket exists, and takes one screenshot as a check. Any failure leaves a reason
 * in failure and waylandDisplay empty. The remaining methods run swaymsg, wtype and grim against
 * this session through ipcSocket and clientEnvironment.
 */
#include "tests/e2e/sway.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// One limit for every wait here: sway's start, the keyboard's appearance, each swaymsg or wtype
// run, and the wait for sway to exit.
constexpr double startSeconds = 20;

bool before(std::chrono::steady_clock::time_point deadline) { return std::chrono::steady_clock::now() < deadline; }

// Turns fractional seconds into steady_clock ticks; duration_cast truncates any remainder smaller
// than one tick.
std::chrono::steady_clock::time_point secondsFromNow(double seconds)
{
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// The last lines of a log, enough to say why a program gave up.
std::string tail(const std::string& text)
{
    // A 1000-character log becomes "..." followed by its last 600 characters; a log of 600 or
    // fewer is returned whole.
    const std::size_t keep = 600;
    return text.size() <= keep ? text : "..." + text.substr(text.size() - keep);
}

}  // namespace

SwaySession::SwaySession(const std::vector<SwayOutput>& outputs)
{
    runtime = home.path + "/run";
    ipcSocket = runtime + "/ipc.sock";
    const std::string config = home.path + "/config";
    {
        std::ofstream file(config);
        file << "xwayland disable\n";
        // Left edge of the next output, in logical points, so that outputs abut without
        // overlapping.
        double x = 0;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const SwayOutput& o = outputs[i];
            file << "output HEADLESS-" << i + 1 << " mode " << o.width << 'x' << o.height << " scale " << o.scale
                 << " position " << int(x) << " 0\n";
            // A 2560-wide output at scale 2 takes 1280 points, so the next one is placed at x
            // 1280; int(x) drops any fraction.
            x += o.width / o.scale;  // in the desktop's points
        }
    }

    std::vector<std::string> args{"sway", "-c", config};
    // The runtime directory must belong to the compositor's user, and only to it.
    if (mkdir(runtime.c_str(), 0700) != 0) {
        failure = "cannot make " + runtime;
        return;
    }
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            failure = "sway will not run as root, and there is no user nobody to run it as";
            return;
        }
        // nobody must reach the runtime directory and read the configuration, nothing more.
        if (chmod(home.path.c_str(), 0711) != 0 || chown(runtime.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            failure = "cannot hand " + runtime + " to nobody";
            return;
        }
        // setpriv switches to nobody's uid and gid and drops supplementary groups before it starts
        // sway.
        args.insert(args.begin(), {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                   "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
    }
    // The empty DISPLAY, WAYLAND_DISPLAY and WAYLAND_SOCKET stop sway from nesting inside a
    // display the test itself runs under.
    server = std::make_unique<BackgroundProcess>(
        args, "",
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime, "SWAYSOCK=" + ipcSocket, "HOME=" + runtime,
                                 "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
                                 "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs.size()),
                                 "DISPLAY=", "WAYLAND_DISPLAY=", "WAYLAND_SOCKET="});

    // Ready once it answers on its IPC socket and its Wayland socket is there.
    const auto deadline = secondsFromNow(startSeconds);
    do {
        // Checked first on each pass, so a sway that exits early reports its status at once
        // instead of running out the deadline.
        if (!server->running()) {
            failure = "sway ended with " +
                      (server->signal ? "signal " + std::to_string(server->signal)
                                      : "exit code " + std::to_string(server->exitCode)) +
                      (server->exitCode == 127 ? " (is it installed? setup.sh installs it)" : "") + ": " +
                      tail(server->err());
            return;
        }
        // IPC answers before the Wayland socket is needed; if several wayland-* sockets exist, the
        // last one iterated is kept.
        if (swaymsg({"-t", "get_outputs"}).exitCode == 0) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(runtime, ec)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("wayland-", 0) == 0 && entry.is_socket())
                    waylandDisplay = name;
            }
            if (!waylandDisplay.empty())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (before(deadline));
    if (waylandDisplay.empty()) {
        failure = "sway did not answer within " + std::to_string(int(startSeconds)) + " s: " + tail(server->err());
        return;
    }
    // A successful grim proves clients can connect and the outputs render; clearing waylandDisplay
    // makes ready() false.
    Screenshot shot;
    std::string error;
    if (!takeScreenshot(shot, error)) {
        failure = error;
        waylandDisplay.clear();
    }
}

std::vector<std::string> SwaySession::clientEnvironment() const
{
    // Blanking DISPLAY and WAYLAND_SOCKET keeps a client from reaching any display other than this
    // compositor.
    return {"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=" + waylandDisplay, "SWAYSOCK=" + ipcSocket, "DISPLAY=",
            "WAYLAND_SOCKET="};
}

bool SwaySession::addKeyboard()
{
    // Calling it again while the keyboard exists does nothing and returns true.
    if (keyboard)
        return true;
    // F24 means nothing to anyone; the sleep keeps the device for ten minutes, longer than a test.
    keyboard = std::make_unique<BackgroundProcess>(std::vector<std::string>{"wtype", "-k", "F24", "-s", "600000"}, "",
                                                   clientEnvironment());
    const auto deadline = secondsFromNow(startSeconds);
    std::string inputs;
    do {
        const Reply reply = swaymsg({"-t", "get_inputs"});
        inputs = reply.text;
        // The search matches sway's pretty-printed spacing, a space after the colon.
        if (reply.exitCode == 0 && inputs.find("\"type\": \"keyboard\"") != std::string::npos)
            return true;
        // Checked after the query, so a keyboard already listed counts even if wtype has just
        // ended.
        if (!keyboard->running()) {
            failure = "wtype ended with exit code " + std::to_string(keyboard->exitCode) + ": " + tail(keyboard->err());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (before(deadline));
    failure = "no keyboard among sway's inputs within " + std::to_string(int(startSeconds)) + " s: " + tail(inputs);
    return false;
}

// Releases the process that addKeyboard started; a later addKeyboard then starts a fresh one.
void SwaySession::removeKeyboard() { keyboard.reset(); }

bool SwaySession::typeKey(const std::string& key) const
{
    // A separate, short-lived wtype, independent of the keyboard that addKeyboard keeps.
    return runProcess({"wtype", "-k", key}, "", clientEnvironment(), startSeconds).exitCode == 0;
}

SwaySession::Reply SwaySession::swaymsg(const std::vector<std::string>& args) const
{
    // The -s argument pins the call to this session's socket, whatever the caller's environment.
    std::vector<std::string> all{"swaymsg", "-s", ipcSocket};
    all.insert(all.end(), args.begin(), args.end());
    const ProcessResult r = runProcess(all, "", {}, startSeconds);
    return {r.exitCode, r.out + r.err};
}

std::vector<std::string> SwaySession::appIds() const
{
    // The tree is JSON; every mapped window is a node with an "app_id" member.
    const std::string tree = swaymsg({"-t", "get_tree"}).text;
    std::vector<std::string> ids;
    const std::string key = "\"app_id\": ";
    // A quoted value is read up to the next quote: for "app_id": "foot", that gives foot. An
    // unquoted value stops at a comma, newline or brace: for "app_id": null, that gives null.
    for (std::size_t at = tree.find(key); at != std::string::npos; at = tree.find(key, at + 1)) {
        const std::size_t value = at + key.size();
        if (tree.compare(value, 1, "\"") == 0)
            ids.push_back(tree.substr(value + 1, tree.find('"', value + 1) - value - 1));
        else
            ids.push_back(tree.substr(value, tree.find_first_of(",\n}", value) - value));
    }
    return ids;
}

bool SwaySession::takeScreenshot(Screenshot& shot, std::string& error, const std::string& output) const
{
    std::vector<std::string> args{"grim", "-t", "ppm"};
    if (!output.empty())
        args.insert(args.end(), {"-o", output});
    args.push_back("-");
    const ProcessResult r = runProcess(args, "", clientEnvironment(), 30);
    // A binary PPM: "P6", width, height, the largest value (255), one whitespace, then RGB rows.
    const std::string& data = r.out;
    int width = 0, height = 0, largest = 0, headerLength = 0;
    // %n records the bytes consumed through the largest value, and the +1 skips the single
    // whitespace after it. Capping each side at 8192 bounds the size product; 640x480 needs
    // headerLength + 1 + 921600 bytes.
    if (r.exitCode != 0 || std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &largest, &headerLength) != 3 ||
        largest != 255 || width <= 0 || height <= 0 || width > 8192 || height > 8192 ||
        data.size() < std::size_t(headerLength) + 1 + std::size_t(width) * height * 3) {
        error = "grim gave no picture (exit code " + std::to_string(r.exitCode) + "): " + tail(r.err);
        return false;
    }
    shot.width = width;
    shot.height = height;
    // Pixels are packed as 0xRRGGBB, so these masks describe the layout written below.
    shot.redMask = 0xFF0000;
    shot.greenMask = 0x00FF00;
    shot.blueMask = 0x0000FF;
    shot.pixels.resize(std::size_t(width) * height);
    const auto* rgb = reinterpret_cast<const unsigned char*>(data.data()) + headerLength + 1;
    for (std::size_t i = 0; i < shot.pixels.size(); ++i, rgb += 3)
        shot.pixels[i] = std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
    return true;
}

bool SwaySession::kill(int signal)
{
    ::kill(server->pid(), signal);
    return server->waitForExit(startSeconds);
}
