#include "core/winmain.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "assets/data_files.h"
#include "base/unusable_file.h"
#include "core/frame_loop.h"
#include "display/display.h"
#include "platform/platform.h"

Pixel outputFrame[frameWidth * frameHeight];
Demo demo;

// The music stream, 0 when none.
static std::uint32_t musicStream;

// Tells the user the audio cannot be started, then releases the audio.
static void reportAudioError(const char* message)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s\n", message);
    platform().messageBox(text, "BASS Error", displayWindow());
    platform().audioFree();
}

// The close handler: frees the demo's frame, stops the audio, forgets the font file.
static void releaseResources()
{
    demo.releaseFrame();
    platform().audioStop();
    platform().audioFree();
    platform().removeFontFile(dataPath(DataFile::font).c_str());
}

bool bringUpDemo(int& exitCode, std::int64_t startAt)
{
    if (!displayOpen("brinkhoef", frameWidth, frameHeight)) {
        // No box can be shown without a display, but the user gets to know why it ended.
        std::fprintf(stderr, "brinkhoef: cannot open a display: %s\n", displayFailure());
        exitCode = 1;
        return false;
    }
    displayAddCloseHandler(releaseResources);
    // Once for all the files that are then missing, rather than a line for each.
    reportMissingDataFolder(dataFolder(), dataFoldersTried());
    Platform& p = platform();
    p.addFontFile(dataPath(DataFile::font).c_str());
    if (!p.audioInit()) {
        reportAudioError("Can't initialize device");
        exitCode = 0;
        return false;
    }
    musicStream = p.audioOpenStream(dataPath(DataFile::music).c_str());
    if (musicStream == 0) {
        reportAudioError("Can't play the file");
        exitCode = 0;
        return false;
    }
    demo.init(frameWidth, frameHeight);
    p.audioStart();
    if (startAt > 0)
        p.audioPlayFrom(musicStream, double(startAt) / 1e9);
    else
        p.audioPlay(musicStream);
    return true;
}

void seekDemo(std::int64_t at, int fps)
{
    platform().audioPlayFrom(musicStream, double(at) / 1e9);
    demo.clock.followAnew();
    demo.rewind();
    std::fill(std::begin(outputFrame), std::end(outputFrame), Pixel(0));  // a warm-up shows black
    startFrameLoopAt(at, fps);
}

int WinMain(std::int64_t startAt, int fps)
{
    int exitCode = 0;
    if (!bringUpDemo(exitCode, startAt))
        return exitCode;
    startFrameLoopAt(startAt, fps);
    for (;;)
        stepFrameLoop();
}
