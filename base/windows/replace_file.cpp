/*
 * Writes a new file beside the target and moves it over the target only once it is complete, so a
 * failure anywhere leaves the target as it was and deletes the temporary. createTemporary makes
 * each name from the process id, the tick count and a counter shared by every call, and retries
 * only on a name clash. replaceFile hands the temporary's stdio stream and the caller's filler to
 * fillAndClose. canCreateFilesIn uses the same kind of temporary to test a directory, then deletes
 * it.
 */
#include "base/replace_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/windows/wide_text.h"

static bool fail(std::string* reason, const std::string& what)
{
    if (reason)
        *reason = what;
    return false;
}

// A new file beside target under a name of its own; CREATE_NEW never opens a file or a link
// that is already there, and a name somebody took is passed over.
static HANDLE createTemporary(const std::wstring& target, std::wstring& name, DWORD& error)
{
    static std::atomic<unsigned> serial{0};
    // After 100 clashes it gives up, and error keeps the last exists code so that the caller's
    // reason names it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount64() % 100000) + L"-" + std::to_wstring(serial++) + L".part";
        const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        error = GetLastError();
        // Any other failure, such as a missing directory or denied access, returns at once with
        // its own error.
        if (handle != INVALID_HANDLE_VALUE || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS))
            return handle;
    }
    return INVALID_HANDLE_VALUE;
}

bool replaceFile(const std::string& path, const FileFiller& fill, std::string* reason)
{
    const std::wstring target = widen(path);
    std::wstring temporary;
    DWORD error = 0;
    const HANDLE handle = createTemporary(target, temporary, error);
    if (handle == INVALID_HANDLE_VALUE)
        return fail(reason, systemErrorText(error));
    // Once _open_osfhandle succeeds, the descriptor owns the handle, so exactly one of _close and
    // CloseHandle runs below.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (!file) {
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(handle);
        DeleteFileW(temporary.c_str());
        return fail(reason, "too many open files");
    }
    std::string why;
    bool ok = fillAndClose(file, fill, why);
    // The move runs only after the fill succeeded, and MOVEFILE_REPLACE_EXISTING lets it replace
    // an existing target.
    if (ok && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ok = false;
        why = systemErrorText(GetLastError());
    }
    if (!ok) {
        // Reached on a failed fill or a failed move, so no temporary is left behind in either
        // case.
        DeleteFileW(temporary.c_str());
        return fail(reason, why);
    }
    return true;
}

bool canCreateFilesIn(const std::string& directory, std::string& reason)
{
    std::wstring probe;
    DWORD error = 0;
    const HANDLE handle = createTemporary(widen(directory + "/.brinkhoef-write-test"), probe, error);
    if (handle == INVALID_HANDLE_VALUE) {
        reason = systemErrorText(error);
        return false;
    }
    CloseHandle(handle);
    DeleteFileW(probe.c_str());
    return true;
}
