/*
 * Every read goes through take, which moves position only when the bytes are there and otherwise
 * sets failed, so from then on u8, readU16 and skip give 0 or false. readFilePrefix opens the
 * file, sizes one buffer from the file's size capped at maxBytes, reads it once from offset 0, and
 * closes the descriptor on every path after a successful open.
 */
#include "assets/byte_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/regular_file.h"

std::uint8_t ByteReader::u8()
{
    const std::uint8_t* p = take(1);
    return p ? *p : 0;
}

const std::uint8_t* ByteReader::take(std::size_t count)
{
    if (failed || count > remaining()) {
        failed = true;
        return nullptr;
    }
    const std::uint8_t* p = data + position;
    position += count;
    return p;
}

bool ByteReader::skip(std::size_t count)
{
    // take(0) returns data + position, which is null when data is null, so the count-0 clause
    // keeps skip(0) true on an unfailed reader over no data.
    return take(count) != nullptr || (count == 0 && !failed);
}

bool ByteReader::seek(std::size_t offset)
{
    // offset may equal size, which leaves remaining() at 0. A failed reader stays failed, so seek
    // never clears failed.
    if (failed || offset > size) {
        failed = true;
        return false;
    }
    position = offset;
    return true;
}

std::uint16_t readU16(ByteReader& in)
{
    const std::uint8_t* p = in.take(2);
    // Low byte first: the bytes 0x34 then 0x12 give 0x1234.
    return p ? std::uint16_t(p[0] | p[1] << 8) : 0;
}

bool readFilePrefix(const char* path, std::size_t maxBytes, FileBytes& out, std::string& reason)
{
    const int fd = openRegularFile(path, reason);
    if (fd < 0)
        return false;
    const std::int64_t size = fileSize(fd);
    bool ok = size >= 0;
    if (!ok)
        reason = std::strerror(errno);
    // For example, a 10 MB file with maxBytes of 1 MB gets a 1 MB buffer.
    const std::size_t want = ok ? std::min<std::uint64_t>(std::uint64_t(size), maxBytes) : 0;
    if (ok) {
        // Sized from the file: a block that cannot be had is a refusal, not the end.
        out.data.reset(new (std::nothrow) std::uint8_t[want ? want : 1]);
        ok = out.data != nullptr;
        if (!ok)
            reason = "not enough memory to read it";
    }
    if (ok) {
        // A file that grew since its size was taken still yields only want bytes.
        const std::int64_t got = readAt(fd, out.data.get(), want, 0);
        ok = got >= 0;
        if (ok)
            out.size = std::size_t(got);  // one that shrank is just shorter
        else
            reason = std::strerror(errno);
    }
    closeFile(fd);
    return ok;
}
