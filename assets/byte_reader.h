#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Reads a block of bytes front to back without ever going past its end: a read or skip
// beyond the end reads nothing, yields 0 and marks the reader failed for good.
struct ByteReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
    bool failed = false;

    std::size_t remaining() const { return size - position; }
    std::uint8_t u8();
    // The next count bytes, or null (and failed) when fewer are left.
    const std::uint8_t* take(std::size_t count);
    bool skip(std::size_t count);
    bool seek(std::size_t offset);
};

// The next two bytes as a little-endian value; the caller takes it as signed or unsigned.
std::uint16_t readU16(ByteReader& in);

// The first bytes of a file, read into an uninitialised buffer.
struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// Reads at most maxBytes from the start of the regular file at path: a reader asks for no
// more than the largest file it can use. The open never blocks, so a named pipe or a device
// in the file's place is refused rather than waited on. False, with a few words in reason,
// when the file cannot be opened or read or its bytes cannot be held.
bool readFilePrefix(const char* path, std::size_t maxBytes, FileBytes& out, std::string& reason);
