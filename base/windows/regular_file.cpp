#include "base/regular_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "base/windows/wide_text.h"

// The descriptors are the C library's, over handles opened by the wide API: any path the
// system can name opens, whatever the user's code page, and fdopen takes them as they are.

int openRegularFile(const char* path, std::string& reason)
{
    // Backup semantics let a directory open too, so that it can be named as one. Opening never
    // waits: a pipe's name fails at once when no server listens.
    const HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        reason = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "not found"
                                                                                : systemErrorText(error);
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
    const bool directory = onDisk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!onDisk || directory) {
        reason = directory ? "a directory, not a file" : "not a regular file";
        CloseHandle(handle);
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        reason = "too many open files";
        CloseHandle(handle);
    }
    return fd;
}

std::int64_t fileSize(int fd)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &size)) {
        errno = EIO;
        return -1;
    }
    return size.QuadPart;
}

void closeFile(int fd)
{
    _close(fd);
}

static std::int64_t readFrom(HANDLE handle, void* buffer, std::size_t count, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = std::uint64_t(offset) + done;
        OVERLAPPED where{};
        where.Offset = DWORD(at);
        where.OffsetHigh = DWORD(at >> 32);
        const DWORD want = DWORD(count - done < (1u << 30) ? count - done : (1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle, static_cast<char*>(buffer) + done, want, &got, &where)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            errno = EIO;
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return std::int64_t(done);
}

std::int64_t readAt(int fd, void* buffer, std::size_t count, std::int64_t offset)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    // A read at an offset moves the file's position here, which pread leaves alone: it is put
    // back, so that a stream opened on the descriptor afterwards starts where it would.
    LARGE_INTEGER position{};
    SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT);
    const std::int64_t done = readFrom(handle, buffer, count, offset);
    SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    return done;
}
