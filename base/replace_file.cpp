#include "base/replace_file.h"

#include <cerrno>
#include <cstring>

bool fillAndClose(std::FILE* file, const FileFiller& fill, std::string& why)
{
    errno = 0;
    std::string fillReason;
    bool ok = fill(file, fillReason);
    int error = ok ? 0 : errno;
    if (std::fflush(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // The system's word first: a full disk is what the user can act on.
    if (!ok)
        why = error ? std::strerror(error) : !fillReason.empty() ? fillReason : "write failed";
    return ok;
}
