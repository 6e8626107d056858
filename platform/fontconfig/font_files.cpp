#include <fontconfig/fontconfig.h>

#include <string>

#include "base/regular_file.h"
#include "base/unusable_file.h"
#include "platform/fontconfig/fontconfig_platform.h"
#include "platform/fontconfig/glyph_source.h"

// fontconfig's application fonts: the faces of the file can be found by family name for the
// rest of the process. Only a regular file is handed over: fontconfig and FreeType would
// block for ever on a named pipe put in its place.
bool FontconfigPlatform::addFontFile(const char* path)
{
    std::string reason;
    const int fd = openRegularFile(path, reason);
    if (fd < 0) {
        reportUnusableFile(path, reason);
        return false;
    }
    closeFile(fd);
    if (!FcInit())
        return false;
    if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)) != FcTrue) {
        reportUnusableFile(path, "not a font file");
        return false;
    }
    return true;
}

bool FontconfigPlatform::removeFontFile(const char*)
{
    // fontconfig cannot drop a single file; we only ever add one.
    FcConfigAppFontClear(nullptr);
    return true;
}

std::unique_ptr<GlyphSource> FontconfigPlatform::openFace(const char* faceName, int pixelHeight)
{
    return std::make_unique<SystemGlyphSource>(faceName, pixelHeight);
}
