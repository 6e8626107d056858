#include "display/sdl/shader_cache.h"

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

#ifdef _WIN32

// Windows draws through Direct3D here, and Mesa's folder is not where it writes.
void keepShaderCacheFromFailing() {}
bool shaderCacheFolderUsable(const char*, unsigned long long) { return true; }

#else

namespace {

// Mesa's index alone is 1.3 MB, mapped at once; the shaders come on top. A folder with less
// than this free is one a busy disk fills under it.
constexpr unsigned long long bytesMesaNeeds = 64ull << 20;

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool shaderCacheFolderUsable(const char* path, unsigned long long bytesNeeded)
{
    std::string folder = path;
    // Mesa makes the folders it lacks: the nearest one there is where they would go.
    struct statvfs fs {};
    while (statvfs(folder.c_str(), &fs) != 0) {
        const std::size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || folder == "/")
            return false;
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
    if (access(folder.c_str(), W_OK) != 0 || (fs.f_flag & ST_RDONLY))
        return false;
    return static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= bytesNeeded;
}

void keepShaderCacheFromFailing()
{
    // The user's own choice stands, whichever it is.
    if (isSet("MESA_SHADER_CACHE_DISABLE") || isSet("MESA_GLSL_CACHE_DISABLE"))
        return;
    // Where Mesa puts its cache: a folder named outright, else the XDG cache's, else ~/.cache.
    std::string folder;
    if (isSet("MESA_SHADER_CACHE_DIR"))
        folder = std::getenv("MESA_SHADER_CACHE_DIR");
    else if (isSet("MESA_GLSL_CACHE_DIR"))
        folder = std::getenv("MESA_GLSL_CACHE_DIR");
    else if (isSet("XDG_CACHE_HOME") && std::getenv("XDG_CACHE_HOME")[0] == '/')
        folder = std::string(std::getenv("XDG_CACHE_HOME")) + "/mesa_shader_cache";
    else if (isSet("HOME"))
        folder = std::string(std::getenv("HOME")) + "/.cache/mesa_shader_cache";
    else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        folder = std::string(user->pw_dir) + "/.cache/mesa_shader_cache";
    if (folder.empty() || !shaderCacheFolderUsable(folder.c_str(), bytesMesaNeeds)) {
        // Mesa of Debian 12 reads the first; older ones the second.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        setenv("MESA_GLSL_CACHE_DISABLE", "true", 1);
    }
}

#endif
