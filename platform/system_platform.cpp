#include "platform/system_platform.h"

#include "display/display.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/font_files.h"
#include "platform/message_box.h"

SystemPlatform::SystemPlatform(const DisplayOptions& options) : displayOptions(options) {}

bool SystemPlatform::displayOpen(const char* title, int width, int height)
{
    displaySetOptions(displayOptions);
    return ::displayOpen(title, width, height);
}

bool SystemPlatform::displayAddCloseHandler(CloseHandler handler)
{
    return ::displayAddCloseHandler(handler);
}

bool SystemPlatform::displayPresent(const Pixel* pixels)
{
    return ::displayPresent(pixels);
}

bool SystemPlatform::addFontFile(const char* path) { return ::addFontFile(path); }
bool SystemPlatform::removeFontFile(const char* path) { return ::removeFontFile(path); }
bool SystemPlatform::audioInit() { return ::audioInit(); }
std::uint32_t SystemPlatform::audioOpenStream(const char* path) { return ::audioOpenStream(path); }
bool SystemPlatform::audioStart() { return ::audioStart(); }
bool SystemPlatform::audioPlay(std::uint32_t stream) { return ::audioPlay(stream); }
bool SystemPlatform::audioStop() { return ::audioStop(); }
bool SystemPlatform::audioFree() { return ::audioFree(); }
// The box belongs to the demo's window: one without an owner can open behind a full-screen
// window and leave the user facing a black screen that waits for an answer it cannot see.
void SystemPlatform::messageBox(const char* text, const char* caption)
{
    showMessage(text, caption, displayWindow());
}
std::int64_t SystemPlatform::counterFrequency() { return steadyFrequency(); }
std::int64_t SystemPlatform::counterNow() { return steadyNow(); }
