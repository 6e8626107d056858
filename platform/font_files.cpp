#include "platform/font_files.h"

#include <fontconfig/fontconfig.h>

bool addFontFile(const char* path)
{
    if (!FcInit())
        return false;
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)) == FcTrue;
}

bool removeFontFile(const char*)
{
    // fontconfig cannot drop a single file; we only ever add one.
    FcConfigAppFontClear(nullptr);
    return true;
}
