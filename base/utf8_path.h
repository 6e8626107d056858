#pragma once
#include <filesystem>
#include <string>

// The program keeps paths as UTF-8 strings. std::filesystem reads a plain string in the local
// code page on Windows, which cannot hold every name; paths cross through these instead.
inline std::filesystem::path pathFromUtf8(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
