#include "core/winmain.h"

#include <cstdio>

#include "base/unusable_file.h"
#include "display/display.h"
#include "platform/platform.h"

Pixel outputFrame[frameWidth * frameHeight];
std::uint32_t musicStream;
Demo demo;

static const char* const fontFile = "./data/font.ttf";
static const char* const musicFile = "data/music.mp3";

void reportAudioError(const char* message)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s\n", message);
    platform().messageBox(text, "BASS Error", displayWindow());
    platform().audioFree();
}

void releaseResources()
{
    demo.releaseFrame();
    platform().audioStop();
    platform().audioFree();
    platform().removeFontFile(fontFile);
}

bool bringUpDemo(int& exitCode)
{
    if (!displayOpen("brinkhoef", frameWidth, frameHeight)) {
        // No box can be shown without a display, but the user gets to know why it ended.
        std::fprintf(stderr, "brinkhoef: cannot open a display: %s\n", displayFailure());
        exitCode = 1;
        return false;
    }
    displayAddCloseHandler(releaseResources);
    // Once for all the files that are then missing, rather than a line for each.
    reportMissingDataFolder("data");
    Platform& p = platform();
    p.addFontFile(fontFile);
    if (!p.audioInit()) {
        reportAudioError("Can't initialize device");
        exitCode = 0;
        return false;
    }
    musicStream = p.audioOpenStream(musicFile);
    if (musicStream == 0) {
        reportAudioError("Can't play the file");
        exitCode = 0;
        return false;
    }
    demo.init(frameWidth, frameHeight);
    p.audioStart();
    p.audioPlay(musicStream);
    return true;
}

bool startDemo(int& exitCode)
{
    if (!bringUpDemo(exitCode))
        return false;
    // The music is already playing while these black frames show; demo time 0 comes after.
    for (int i = 0; i < warmUpFrames; ++i)
        displayPresent(outputFrame);
    demo.startClock();
    return true;
}

void runFramePass()
{
    // Compose before update: each frame shows what the previous update drew.
    demo.compose(outputFrame);
    displayPresent(outputFrame);
    demo.update();
}

int WinMain()
{
    int exitCode = 0;
    if (!startDemo(exitCode))
        return exitCode;
    for (;;)
        runFramePass();
}
