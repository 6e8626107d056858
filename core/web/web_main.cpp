// The browser's entry, in place of main: the page (web/main.js and the modules beside it) has
// each fresh module read the address (webReadAddress) and the moment its link names (webGoTo),
// gives it the data files that names, starts the run it asks for (webStart), then calls
// webFrame once per animation frame (webTimedemoSlice for a timedemo), and webGoTo again when
// the link's moment changes during play. Where the program would end (Escape, a failed start,
// the end of a recording), exit() ends the module and the page shows its end screen.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/data_files.h"
#include "core/frame_loop.h"
#include "core/options.h"
#include "core/timedemo.h"
#include "core/winmain.h"
#include "display/display.h"
#include "display/web/canvas_window_system.h"
#include "platform/fixed_clock_platform.h"
#include "platform/platform.h"
#include "platform/web/web_platform.h"

// The page's side (Module.page, web/engine.js). The address: Module.page.address, its words
// as [name, value] pairs.
EM_JS(int, pageAddressSize, (), { return Module.page.address.length; });
// Part 0 (the name) or 1 (the value) of word index, into out's size bytes (none when size is
// 0); returns the bytes it takes with the terminator.
EM_JS(int, pageAddressText, (int index, int part, char* out, int size), {
    const text = Module.page.address[index][part];
    if (size > 0)
        stringToUTF8(text, out, size);
    return lengthBytesUTF8(text) + 1;
});
// The sentence's own words before and after the value it shows back from the address.
EM_JS(void, pageRefuse, (const char* before, const char* value, const char* after), {
    Module.page.refuse({before: UTF8ToString(before), value: UTF8ToString(value), after: UTF8ToString(after)});
});
EM_JS(void, pageSettings, (const char* mode, int frames, int fps, const char* scale, int firstPicture), {
    Module.page.settings({mode: UTF8ToString(mode), frames, fps, scale: UTF8ToString(scale), firstPicture});
});
EM_JS(void, pageDataFile, (const char* name, int music, const char* without), {
    Module.page.dataFile({name: UTF8ToString(name), music: music != 0, without: UTF8ToString(without) || null});
});
// The moment the page's link names (#t=T): Module.page.moment, its text, into out's size bytes
// (none when size is 0); returns the bytes it takes with the terminator.
EM_JS(int, pageMomentText, (char* out, int size), {
    const text = Module.page.moment;
    if (size > 0)
        stringToUTF8(text, out, size);
    return lengthBytesUTF8(text) + 1;
});
EM_JS(void, pageMomentRefused, (const char* sentence), { Module.page.momentRefused(UTF8ToString(sentence)); });
// A start's first frame after the warm-up: the index of its present.
EM_JS(void, pageFirstPicture, (int index), { Module.page.firstPicture(index); });
// Where the demo is after a step, for the page's scripts and tests: its time, page, part and
// countdown, and where the music is heard (-1: none plays).
EM_JS(void, pageWhere, (double time, int page, int part, double countdown, double music), {
    Module.page.where({time, page, part, countdown, music});
});

namespace {

// The canvas takes the bytes R, G, B, A.
const PixelFormat& canvasFormat()
{
    return *findPixelFormat("abgr32");
}

// fixedFps > 0: --record's and --timedemo's fixed clock and silence.
void install(int fixedFps, ScaleMode scale)
{
    static WebPlatform web;
    static FixedClockPlatform headless(fixedFps > 0 ? fixedFps : 60, web);
    installPlatform(fixedFps > 0 ? static_cast<Platform&>(headless) : web);
    displayUseWindowSystem(canvasWindowSystem());
    DisplayOptions options;
    options.format = &canvasFormat();
    options.scale = scale;
    displaySetOptions(options);
}

std::string addressText(int index, int part)
{
    std::string text(std::size_t(pageAddressText(index, part, nullptr, 0)), '\0');
    pageAddressText(index, part, text.data(), int(text.size()));
    text.pop_back();  // the terminator
    return text;
}

std::string momentText()
{
    std::string text(std::size_t(pageMomentText(nullptr, 0)), '\0');
    pageMomentText(text.data(), int(text.size()));
    text.pop_back();  // the terminator
    return text;
}

void reportWhere()
{
    double music = -1;
    platform().musicPlayed(music);
    // In a warm-up the demo's time has not begun (after a jump it still holds the old one).
    pageWhere(warmingUp() ? 0.0 : double(demo.time), int(pageIndex), int(demo.currentPart), double(pageCountdown), music);
}

// What a visitor sees without a file the page fetches, said after why it is missing. Kept
// beside the engine, whose behaviour it tells; null for the files the page does not fetch.
const char* withoutFile(DataFile file)
{
    switch (file) {
    case DataFile::music:
        return "the demo cannot play without it";
    case DataFile::texture:
        return "the warped texture is left out";
    case DataFile::feto2:
    case DataFile::mesh26:
        return "its scene shows only its background";
    case DataFile::background:
        return "the band behind the text stays black";
    case DataFile::glyphs:
        return "the pages are shown without text";
    case DataFile::font:
    case DataFile::fontLicence:
        break;
    }
    return nullptr;
}

// The run the page's address asks for, once read.
Options address;

// A timedemo run in slices: the passes asked for, those done, and the time they took, which
// leaves out the page's time between slices.
struct TimedemoRun {
    long passes = 0;
    long done = 0;
    FrameTimes times;
    std::chrono::steady_clock::duration spent{};
};
TimedemoRun timedemo;

// The frame rate the demo is brought to a moment at: the fixed clock's, or a screen's.
int runFps()
{
    return address.mode == Options::Mode::demo ? 60 : address.fps;
}

bool started = false;

}  // namespace

extern "C" {

// Reads the page's address with the program's own options. Refused, the page is handed the
// sentence that says why, the value it shows back apart (0); taken, the run it asks for
// (play, record or timedemo; the frames or passes, the rate, the scaling mode, the index of
// the first frame after the warm-up) and the data files that run reads (1).
EMSCRIPTEN_KEEPALIVE int webReadAddress()
{
    std::vector<AddressWord> words;
    for (int i = 0; i < pageAddressSize(); ++i)
        words.push_back({addressText(i, 0), addressText(i, 1)});
    AddressRefusal refusal;
    address = Options{};
    if (!readAddress(words, address, refusal)) {
        pageRefuse(refusal.before.c_str(), refusal.value.c_str(), refusal.after.c_str());
        return 0;
    }
    const bool play = address.mode == Options::Mode::demo;
    const char* mode = play ? "play" : address.mode == Options::Mode::record ? "record" : "timedemo";
    // The warm-up's black frames, then the first compose, which has drawn nothing yet.
    pageSettings(mode, int(address.frames), address.fps, scaleModeName(address.scale), warmUpFrames + 1);
    // A build without a font system reads the glyph table; the fixed clock plays no music.
    for (const DataFileRow& row : dataFiles)
        if ((row.use == DataUse::every || row.use == DataUse::glyphTable) && (play || row.file != DataFile::music))
            pageDataFile(row.name, row.file == DataFile::music, withoutFile(row.file));
    return 1;
}

// The run the address asks for: the demo with its music (started by the user's gesture), or
// --record's or --timedemo's fixed clock and silence. A recording's frames go to whoever asked
// and it ends after those it was asked for; a timedemo is brought up and its warm-up shown,
// and webTimedemoSlice runs the timed passes.
EMSCRIPTEN_KEEPALIVE void webStart()
{
    install(address.mode == Options::Mode::demo ? 0 : address.fps, address.scale);
    int exitCode = 0;
    if (!bringUpDemo(exitCode, address.startAt))
        std::exit(exitCode);
    started = true;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point seek = Clock::now();
    const std::int64_t updates = startFrameLoopAt(address.startAt, runFps());
    // The warm-up's black frames that are left, the first compose (of nothing drawn yet), then
    // the picture; from a moment past the warm-up, which the catch-up has drawn, at once.
    const double frame = std::nearbyint(double(address.startAt) * runFps() / 1e9);  // ties to even, as the loop
    pageFirstPicture(int(std::max(0.0, warmUpFrames + 1 - frame)));
    reportWhere();
    if (address.mode != Options::Mode::timedemo)
        return;
    if (updates > 0) {
        const double seconds = std::chrono::duration<double>(Clock::now() - seek).count();
        std::printf("timedemo: started at %.3f s: %lld updates to catch up in %.3f s, %.0f updates/s\n",
                    double(address.startAt) / 1e9, static_cast<long long>(updates), seconds,
                    double(updates) / seconds);
    }
    while (warmingUp())
        stepFrameLoop();
    timedemo = TimedemoRun{};
    timedemo.passes = address.frames;
}

// Reads the moment the page's link names (#t=T, in Module.page.moment) as --start reads one.
// Before webStart it is where the run starts, in place of the address's start; during play the
// demo and its music go there now (1). A text that names no moment is refused with the
// sentence the page shows (Module.page.momentRefused), and the run stays as it was (0).
EMSCRIPTEN_KEEPALIVE int webGoTo()
{
    std::int64_t at = 0;
    if (!parseStartTime(momentText(), at)) {
        const std::string sentence =
            "The link's #t= names no moment: t needs " + std::string(startForm) + "; " + (started ? "the demo plays on where it was." : "the demo starts without it.");
        pageMomentRefused(sentence.c_str());
        return 0;
    }
    if (!started) {
        address.startAt = at;
        return 1;
    }
    seekDemo(at, runFps());
    reportWhere();
    return 1;
}

// Timed passes for about budgetMs, so that the page answers between slices; returns the
// passes done so far. After the last one it prints the figures and ends, as --timedemo does.
EMSCRIPTEN_KEEPALIVE int webTimedemoSlice(double budgetMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto budget = std::chrono::duration<double, std::milli>(budgetMs);
    Clock::time_point now = start;
    while (timedemo.done < timedemo.passes && now - start < budget) {
        stepFrameLoop(&timedemo.times);
        ++timedemo.done;
        now = Clock::now();
    }
    timedemo.spent += now - start;
    if (timedemo.done == timedemo.passes) {
        // The page's present also scales the frame to the canvas, and puts it there.
        int width = 0, height = 0;
        canvasPictureSize(width, height);
        char what[96];
        std::snprintf(what, sizeof what, "abgr32, with %s scaling to the canvas's %dx%d",
                      scaleModeName(address.scale), width, height);
        finishTimedemo(timedemo.passes, std::chrono::duration<double>(timedemo.spent).count(), timedemo.times, what);
    }
    return int(timedemo.done);
}

// One animation frame: the frame loop's next step.
EMSCRIPTEN_KEEPALIVE void webFrame()
{
    stepFrameLoop();
    reportWhere();
}

// The frame being presented, the one --record writes, as the bytes R, G, B, A (opaque): for
// the page's recording, called during a present. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* webFrameBytes()
{
    const PixelFormat& f = canvasFormat();
    static const PixelConverter convert = chooseConverter(f.bits, f.redMask, f.greenMask, f.blueMask, f.alphaMask);
    static std::uint8_t bytes[frameWidth * frameHeight * 4];
    for (int y = 0; y < frameHeight; ++y)
        convert(outputFrame + y * frameWidth, bytes + y * frameWidth * 4, frameWidth);
    return bytes;
}

}  // extern "C"
