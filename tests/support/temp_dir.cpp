/*
 * Makes a fresh empty directory under the system temporary directory, keeps its path as UTF-8
 * text, and removes it with its contents on destruction. On Windows up to 100 random names are
 * tried; elsewhere mkdtemp replaces the six X's. Either way the process aborts if no directory is
 * made.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/utf8_path.h"

#ifdef _WIN32
#include <random>

// No mkdtemp: a directory of a random name, made afresh (create_directory is false for one
// that is already there).
TempDir::TempDir()
{
    std::random_device seed;
    std::mt19937 random(seed());
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = parent / ("brinkhoef-test-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path = utf8FromPath(candidate);
            return;
        }
    }
    std::abort();
}
#else
#include <unistd.h>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brinkhoef-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    path = pattern;
}
#endif

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(pathFromUtf8(path), ec);
}
