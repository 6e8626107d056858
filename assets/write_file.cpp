#include "assets/write_file.h"

#include <cstdio>
#include <string>

bool writeBytes(const char* path, const std::vector<std::uint8_t>& bytes)
{
    const std::string partial = std::string(path) + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return false;
    // An empty vector may have no buffer at all, which fwrite must not be handed.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(partial.c_str(), path) == 0;
    if (!ok)
        std::remove(partial.c_str());
    return ok;
}

void appendU16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
