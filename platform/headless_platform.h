#pragma once
#include <string>
#include <vector>

#include "display/converters.h"
#include "platform/platform.h"

struct HeadlessSettings {
    std::string recordDirectory;  // empty: frames are converted, then dropped
    long frameLimit = 0;          // close after this many presented frames; 0: never
    int fps = 60;
    PixelConverter converter = chooseConverter(32, 0xFF0000, 0xFF00, 0xFF);  // ignored when recording (PNG: R, G, B)
};

// No window and no sound: the same start-up and frame loop with a fixed clock that runs at
// fps ticks a second and advances one tick per read after the first, so each update steps
// exactly 1/fps seconds. Fonts are the real ones, messages go to stderr.
class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(const HeadlessSettings& settings);

    bool displayOpen(const char* title, int width, int height) override;
    bool displayAddCloseHandler(CloseHandler handler) override;
    // Converts the frame; when recording, writes it as DIR/frame-NNNNNN.png (exit code 2 when
    // that fails). Closes after the frame limit.
    bool displayPresent(const Pixel* pixels) override;
    bool addFontFile(const char* path) override;
    bool removeFontFile(const char* path) override;
    bool audioInit() override;
    std::uint32_t audioOpenStream(const char* path) override;
    bool audioStart() override;
    bool audioPlay(std::uint32_t stream) override;
    bool audioStop() override;
    bool audioFree() override;
    void messageBox(const char* text, const char* caption) override;
    std::int64_t counterFrequency() override;
    std::int64_t counterNow() override;

    // Runs the close handlers in registration order and ends the process with exit code 0.
    [[noreturn]] void close();

private:
    HeadlessSettings settings;
    CloseHandlerList closeHandlers;
    int width = 0;
    int height = 0;
    std::size_t pitch = 0;  // bytes per converted row
    std::vector<std::uint8_t> converted;
    long presented = 0;
    std::int64_t ticks = 0;
};

// Creates the record directory if needed and checks that a file can be written there.
// False with a one-line reason otherwise.
bool prepareRecordDirectory(const std::string& directory, std::string& error);
