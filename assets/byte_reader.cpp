#include "assets/byte_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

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
    return take(count) != nullptr || (count == 0 && !failed);
}

bool ByteReader::seek(std::size_t offset)
{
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
    return p ? std::uint16_t(p[0] | p[1] << 8) : 0;
}

bool readFilePrefix(const char* path, std::size_t maxBytes, FileBytes& out)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    struct stat info;
    // Only regular files: their size is known before the buffer is sized from it.
    bool ok = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        const std::size_t want = std::min<std::uint64_t>(std::uint64_t(info.st_size), maxBytes);
        out.data.reset(new std::uint8_t[want ? want : 1]);
        out.size = std::fread(out.data.get(), 1, want, file);  // one that shrank is just shorter
        ok = !std::ferror(file);
    }
    std::fclose(file);
    return ok;
}
