#include "assets/write_file.h"

#include "base/replace_file.h"

bool writeBytes(const char* path, const std::vector<std::uint8_t>& bytes)
{
    return replaceFile(path, [&bytes](std::FILE* file, std::string&) {
        // An empty vector may have no buffer at all, which fwrite must not be handed.
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

void appendU16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
