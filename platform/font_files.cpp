#include <fontconfig/fontconfig.h>

#include "platform/system_platform.h"

// fontconfig's application fonts: the faces of the file can be found by family name for the
// rest of the process.
bool SystemPlatform::addFontFile(const char* path)
{
    if (!FcInit())
        return false;
    return FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)) == FcTrue;
}

bool SystemPlatform::removeFontFile(const char*)
{
    // fontconfig cannot drop a single file; we only ever add one.
    FcConfigAppFontClear(nullptr);
    return true;
}
