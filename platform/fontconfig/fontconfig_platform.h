#pragma once
#include "platform/sdl/sdl_platform.h"

// SDL2's services with the system's fonts: a font file is registered with fontconfig
// (font_files.cpp) and faces are found by family name and rendered by FreeType
// (glyph_source.h).
struct FontconfigPlatform final : SdlPlatform {
    bool addFontFile(const char* path) override;
    bool removeFontFile(const char* path) override;
    std::unique_ptr<GlyphSource> openFace(const char* faceName, int pixelHeight) override;
};
