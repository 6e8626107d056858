// Counts the flashes in raw 640x480 RGB frames (the demo's --record -), in every second, and
// prints the worst second of each kind, where it is and whether it stays within three
// flashes. tools/check-flashes runs it over a whole cycle of the demo.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/demo.h"
#include "core/winmain.h"
#include "tools/flash_check.h"

namespace {

// Printed to standard output by --help, with exit status 0.
const char* const usage =
    "usage: check_flashes [--fps F] [--timeline] [FILE]\n"
    "       check_flashes --cycle-frames [--fps F]\n"
    "Reads raw 640x480 frames (R, G, B bytes, 921600 a frame; FILE, or standard input when\n"
    "none or -) at F frames a second (default 60) and counts general and red flashes as WCAG\n"
    "2.x defines them, in every second (F frames in a row), for the picture shown full screen\n"
    "on a 1024x768 screen.\n"
    "\n"
    "  A transition: in an area, a run of relative luminance from one peak or valley to the\n"
    "    next, of 0.1 or more, the darker end below 0.8 (general); or of more than 20 in\n"
    "    (R-G-B)x320, one end a saturated red, R/(R+G+B) >= 0.8 (red). R, G, B linear, 0-1.\n"
    "    A run ends where the area has come back 0.1 (20) from its extreme, however slowly: a\n"
    "    slow fade is one transition; a transition counts in the frame it reaches its size.\n"
    "  A flash: two opposing transitions. More than 3 flashes a second, more than 6\n"
    "    transitions, is over the limit.\n"
    "  The area: cells of 4x4 frame pixels, each its pixels' mean in linear light (a fine,\n"
    "    balanced pattern evens out), in fields of 53x40 cells (212x160 frame pixels, the\n"
    "    standard's 341x256 of 1024x768 for 10 degrees of vision) at every cell position.\n"
    "    A second's count is the most transitions that at least 530 cells of one field (a\n"
    "    quarter of it, 8480 frame pixels) each reach in it.\n"
    "\n"
    "Prints the worst second of each kind (its time, frames and field) and every stretch of\n"
    "seconds over the limit. --timeline: the frames are the demo's own from frame 0, so name\n"
    "the scene and page each of those shows. --cycle-frames: print how many frames a whole\n"
    "cycle of the demo is at F frames a second (the warm-up, the first page and 24 switches\n"
    "with 14 s each) and exit.\n"
    "Exit status: 0 within the limit, 1 over it, 2 for a bad command line or input.\n";

// Every command-line and input error goes through here, so all of them exit with 2 as the usage
// text states.
int fail(const std::string& message)
{
    std::fprintf(stderr, "check_flashes: %s\n", message.c_str());
    return 2;
}

// The updates at which the page switches on a clock of fps ticks a second, reckoned in the
// timeline's own float steps (the demo's --record clock steps exactly 1/fps), switch 0 at 0;
// as many as reach past lastUpdate, or count of them.
std::vector<long> switchUpdates(int fps, long lastUpdate, int count)
{
    // dt is a double but countdown is a float: each step subtracts in double and rounds back to
    // float, so a switch falls where a float countdown reaches zero.
    const double dt = 1.0 / fps;
    float countdown = firstPageSeconds;
    std::vector<long> switches{0};
    // switches starts with switch 0, so count includes it. The loop stops once a switch lies past
    // lastUpdate or count switches are found.
    for (long update = 1; switches.back() <= lastUpdate && int(switches.size()) < count; ++update) {
        countdown = float(countdown - dt);
        // Written as !(> 0), so a countdown of exactly zero, or below it, switches.
        if (!(countdown > 0.0f)) {
            switches.push_back(update);
            countdown = pageSeconds;
        }
    }
    return switches;
}

// Frame warmUpFrames + u shows what update u drew; a switch's update still draws the old
// page and scene. From the first frame, the warm-up, the first page and the 24 pairings of
// page and scene after it, each for its whole 14 s.
long cycleFrames(int fps)
{
    // 1L << 40 leaves count to end the loop, giving switches[0] to switches[25]: the end of the
    // first page and 24 switches after it.
    const std::vector<long> switches = switchUpdates(fps, 1L << 40, 26);
    // Frame warmUpFrames + u shows update u, and the update of switch 25 still draws the last
    // pairing. So frames 0 through warmUpFrames + switches[25] make up the cycle, one more frame
    // than that index.
    return warmUpFrames + 1 + switches[25];
}

// Which scene and page the frame shows.
std::string showing(long frame, const std::vector<long>& switches)
{
    // Frames 0 through warmUpFrames all count as the warm-up.
    if (frame <= warmUpFrames)
        return "the black warm-up";
    const long update = frame - warmUpFrames;
    long k = 0;
    // k ends at the last switch strictly before update, since a switch's own update draws the old
    // page. With switches {0, 840}, update 840 gives k = 0 and update 841 gives k = 1.
    while (k + 1 < long(switches.size()) && switches[k + 1] < update)
        ++k;
    static const char* const sceneNames[] = {"", "the warped texture", "the curled creature", "the 26"};
    // k wraps by partCount for the scene and by pageCount for the page number, which is shown
    // counting from 1.
    return std::string(sceneNames[partToScene[k % partCount]]) + " beside page " +
           std::to_string(k % pageCount + 1) + " of " + std::to_string(pageCount);
}

std::string seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

std::string flashes(int transitions)
{
    // An odd count gives half a flash: 5 transitions print as 2.5 flashes (5 transitions).
    std::string text = std::to_string(transitions / 2) + (transitions % 2 ? ".5" : "");
    // Only exactly 2 transitions read as the singular 1 flash; 3 transitions print as 1.5 flashes.
    text += transitions == 2 ? " flash" : " flashes";
    return text + " (" + std::to_string(transitions) + (transitions == 1 ? " transition)" : " transitions)");
}

// The frames of the seconds that end on firstEnd to lastEnd, as times and frame numbers.
std::string span(long firstEnd, long lastEnd, int fps, const std::vector<long>* switches)
{
    // A second that ends at frame firstEnd starts fps - 1 frames earlier, clamped at frame 0. At
    // 60 fps with both ends 100 this gives frames 41-100, printed as 0.68 s to 1.68 s.
    const long first = std::max(0L, firstEnd - fps + 1);
    std::string text = seconds(double(first) / fps) + " to " + seconds(double(lastEnd + 1) / fps) + " (frames " +
                       std::to_string(first) + "-" + std::to_string(lastEnd) + ")";
    // With a timeline, the scenes of the span's first and last frames are named, joined by "into"
    // when they differ.
    if (switches) {
        const std::string from = showing(first, *switches), to = showing(lastEnd, *switches);
        text += ", " + from + (from == to ? "" : " into " + to);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    int fps = 60;
    bool timeline = false, printCycle = false;
    std::string path = "-";
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "--fps") {
            char* end = nullptr;
            errno = 0;
            // The condition tests i + 1 >= argc first, so end is read only after strtol has set
            // it. Trailing text, an empty number, overflow and values outside 1..1000 are all
            // refused.
            const long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
            if (i + 1 >= argc || *end || end == argv[i + 1] || errno || n < 1 || n > 1000)
                return fail("--fps takes a whole number from 1 to 1000, as the demo's does");
            fps = int(n);
            ++i;
        } else if (arg == "--timeline") {
            timeline = true;
        } else if (arg == "--cycle-frames") {
            printCycle = true;
        } else if ((arg[0] != '-' || arg == "-") && !havePath) {
            path = arg;
            havePath = true;
        } else {
            return fail("unknown argument '" + arg + "' (check_flashes --help)");
        }
    }
    // --cycle-frames reads no input at all.
    if (printCycle) {
        std::printf("%ld\n", cycleFrames(fps));
        return 0;
    }

    // A "-" or no FILE both mean standard input; a named file is opened in binary mode.
    std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!in)
        return fail("cannot open " + path + ": " + std::strerror(errno));
    const std::string name = path == "-" ? "standard input" : path;
    flash::FlashCheck check(fps);
    std::vector<std::uint8_t> frame(flash::frameBytes);
    for (;;) {
        // A full frame is counted. Otherwise a read error, a partial frame and a clean end are
        // told apart, and only a clean end leaves the loop.
        const std::size_t got = std::fread(frame.data(), 1, frame.size(), in);
        if (got == frame.size()) {
            check.addFrame(frame.data());
            continue;
        }
        if (std::ferror(in))
            return fail("cannot read " + name + ": " + std::strerror(errno));
        if (got != 0)
            return fail(name + " ends inside frame " + std::to_string(check.frames) + " (" + std::to_string(got) +
                        " of " + std::to_string(flash::frameBytes) + " bytes)");
        break;
    }
    // Empty input exits with status 2 rather than passing.
    if (check.frames == 0)
        return fail(name + " holds no frame");

    std::vector<long> switches;
    if (timeline)
        switches = switchUpdates(fps, check.frames - warmUpFrames, 1 << 30);
    // A null pointer makes span leave out the scene and page names.
    const std::vector<long>* names = timeline ? &switches : nullptr;

    std::printf("%ld frames at %d fps, %s\n", check.frames, fps, seconds(double(check.frames) / fps).c_str());
    bool over = false;
    for (int k = 0; k < flash::kindCount; ++k) {
        // Any kind other than flash::general is reported as red.
        const char* kind = k == flash::general ? "general" : "red";
        const flash::Worst& w = check.worst[k];
        // A kind with no transition over a quarter of any field is reported as none and cannot
        // make the run fail.
        if (w.transitions == 0) {
            std::printf("%s flashes: none, no transition over a quarter of any field\n", kind);
            continue;
        }
        // The field's extent is printed inclusive: fieldCellsX cells of cellSize pixels from
        // fieldX. With the usage's 53 cells of 4 pixels, x runs to fieldX + 211.
        std::printf("%s flashes: worst second %s: %s over a quarter of the field x %d-%d, y %d-%d\n", kind,
                    span(w.lastFrame, w.lastFrame, fps, names).c_str(), flashes(w.transitions).c_str(), w.fieldX,
                    w.fieldX + flash::fieldCellsX * flash::cellSize - 1, w.fieldY,
                    w.fieldY + flash::fieldCellsY * flash::cellSize - 1);
        // Each stretch over the limit is printed and marks the run as over, which gives exit
        // status 1.
        for (const flash::Stretch& s : check.overLimit[k]) {
            std::printf("%s flashes over the limit: the seconds from %s, up to %s\n", kind,
                        span(s.firstEnd, s.lastEnd, fps, names).c_str(), flashes(s.transitions).c_str());
            over = true;
        }
    }
    std::printf(over ? "over the limit of 3 flashes a second\n" : "within the limit of 3 flashes a second\n");
    return over ? 1 : 0;
}
