#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/regular_file.h"
#include "platform/system_platform.h"

// fontconfig's application fonts: the faces of the file can be found by family name for the
// rest of the process. Only a regular file is handed over: fontconfig and FreeType would
// block for ever on a named pipe put in its place.
bool SystemPlatform::addFontFile(const char* path)
{
    std::string reason;
    const int fd = openRegularFile(path, reason);
    if (fd < 0) {
        std::fprintf(stderr, "brinkhoef: cannot use %s: %s\n", path, reason.c_str());
        return false;
    }
    close(fd);
    if (!FcInit())
        return false;
    if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)) != FcTrue) {
        std::fprintf(stderr, "brinkhoef: cannot use %s: not a font file\n", path);
        return false;
    }
    return true;
}

bool SystemPlatform::removeFontFile(const char*)
{
    // fontconfig cannot drop a single file; we only ever add one.
    FcConfigAppFontClear(nullptr);
    return true;
}
