#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Opens path for reading only if it is a regular file. The open itself never blocks (a named
// pipe or a device in place of a data file would otherwise hang the program before any check),
// and the descriptor is in blocking mode again once the check has passed. Returns the
// descriptor, or -1 with a few words in reason ("not found", "not a regular file", ...).
int openRegularFile(const char* path, std::string& reason);

// The file's size in bytes, or -1 with errno set.
std::int64_t fileSize(int fd);
void closeFile(int fd);

// Reads count bytes of the file fd from offset on, fewer only where the file ends; fd's own
// position stays where it was. Returns how many were read, or -1 with errno set when reading
// fails.
std::int64_t readAt(int fd, void* buffer, std::size_t count, std::int64_t offset);
