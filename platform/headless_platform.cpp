/*
 * Drives the frame loop with no window. displayOpen sizes one conversion buffer, and
 * displayPresent converts each frame into it. When a record directory is set, each frame is also
 * written as a numbered PNG. Once the frame limit is reached, close ends the process. Time moves
 * only as the counter is read, at settings.fps ticks a second, and the audio calls do nothing.
 */
#include "platform/headless_platform.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/font_files.h"
#include "platform/message_box.h"
#include "platform/png_writer.h"

HeadlessPlatform::HeadlessPlatform(const HeadlessSettings& s) : settings(s) {}

bool HeadlessPlatform::displayOpen(const char*, int w, int h)
{
    width = w;
    height = h;
    // A second open starts with none of the close handlers registered before it.
    closeHandlers = CloseHandlerList{};
    const bool recording = !settings.recordDirectory.empty();
    // Recording always converts to 24-bit RGB for the PNG, 3 bytes a pixel; otherwise the
    // configured converter gets 4 bytes a pixel. For a width of 640 that is 1920 or 2560 bytes a
    // row.
    pitch = std::size_t(width) * (recording ? 3 : 4);  // wide enough for every format
    converted.assign(pitch * std::size_t(height), 0);
    return true;
}

bool HeadlessPlatform::displayAddCloseHandler(CloseHandler handler)
{
    return closeHandlers.add(handler);
}

bool HeadlessPlatform::displayPresent(const Pixel* pixels)
{
    const bool recording = !settings.recordDirectory.empty();
    const PixelConverter converter = recording ? chooseConverter(24, 0xFF, 0xFF00, 0xFF0000) : settings.converter;
    for (int y = 0; y < height; ++y)
        converter(pixels + std::size_t(y) * width, converted.data() + y * pitch, width);

    if (recording) {
        char name[32];
        // Numbered from the count before this frame, so the first one is frame-000000.png.
        std::snprintf(name, sizeof name, "frame-%06ld.png", presented);
        const std::string path = settings.recordDirectory + "/" + name;
        if (!writePngRgb(path.c_str(), converted.data(), width, height)) {
            std::fprintf(stderr, "brinkhoef: cannot write %s\n", path.c_str());
            std::exit(2);
        }
    }
    ++presented;
    // With a limit of 3, the third present raises presented to 3 and closes, and close never
    // returns.
    if (settings.frameLimit > 0 && presented >= settings.frameLimit)
        close();
    return true;
}

void HeadlessPlatform::close()
{
    closeHandlers.runAll();
    std::exit(0);
}

bool HeadlessPlatform::addFontFile(const char* path) { return ::addFontFile(path); }
bool HeadlessPlatform::removeFontFile(const char* path) { return ::removeFontFile(path); }

// No sound card: the audio calls succeed without playing anything.
bool HeadlessPlatform::audioInit() { return true; }
std::uint32_t HeadlessPlatform::audioOpenStream(const char*) { return 1; }
bool HeadlessPlatform::audioStart() { return true; }
bool HeadlessPlatform::audioPlay(std::uint32_t) { return true; }
bool HeadlessPlatform::audioStop() { return true; }
bool HeadlessPlatform::audioFree() { return true; }

void HeadlessPlatform::messageBox(const char* text, const char* caption)
{
    printMessage(text, caption);
}

std::int64_t HeadlessPlatform::counterFrequency()
{
    return settings.fps;
}

std::int64_t HeadlessPlatform::counterNow()
{
    return ticks++;
}

bool prepareRecordDirectory(const std::string& directory, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec || !std::filesystem::is_directory(directory)) {
        error = "cannot create record directory '" + directory + "'" + (ec ? ": " + ec.message() : "");
        return false;
    }
    // Creating and closing an empty probe file shows that writes succeed there; it is removed
    // again afterwards.
    const std::string probe = directory + "/.brinkhoef-write-test";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file || std::fclose(file) != 0) {
        error = "cannot write into record directory '" + directory + "'";
        return false;
    }
    std::remove(probe.c_str());
    return true;
}
