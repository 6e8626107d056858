/*
 * The chosen data folder and the list of folders looked at are file-level state, and both start as
 * "data". Each file's path is built from that folder and the file's row in dataFiles.
 * chooseDataFolder rebuilds the list and the folder together, so dataFoldersTried reflects its
 * last call.
 */
#include "assets/data_files.h"

#include <filesystem>
#include <system_error>

#include "base/utf8_path.h"

namespace fs = std::filesystem;

static std::string folder = "data";
static std::vector<std::string> tried = {folder};

const std::string& dataFolder()
{
    return folder;
}

const std::vector<std::string>& dataFoldersTried()
{
    return tried;
}

std::string dataPath(DataFile file)
{
    // file indexes dataFiles directly; the header's static_assert keeps the rows in enumeration
    // order.
    return folder + "/" + dataFiles[std::size_t(file)].name;
}

// The same folder reached by two names (data/ here and beside the program, when the program
// is run where it lies) is tried once.
static std::string comparable(const std::string& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(pathFromUtf8(path), ec);
    // When absolute fails, the path is normalised as given, so that candidate compares by its own
    // spelling.
    return utf8FromPath((ec ? pathFromUtf8(path) : absolute).lexically_normal());
}

void chooseDataFolder(const std::string& override, const std::string& programDirectory,
                      const std::string& installedFromProgram, const std::string& installed)
{
    std::vector<std::string> places;
    if (!override.empty())
        places = {override};
    else {
        places = {"data"};
        if (!programDirectory.empty()) {
            places.push_back(programDirectory + "/data");
            if (!installedFromProgram.empty())
                places.push_back(
                    utf8FromPath((pathFromUtf8(programDirectory) / pathFromUtf8(installedFromProgram)).lexically_normal()));
        }
        if (!installed.empty())
            places.push_back(installed);
    }
    tried.clear();
    for (const std::string& place : places) {
        bool seen = false;
        for (const std::string& earlier : tried)
            seen = seen || comparable(earlier) == comparable(place);
        if (seen)
            continue;
        tried.push_back(place);
        std::error_code ec;
        // This is the error_code form, so a place that cannot be examined counts as no directory
        // rather than throwing.
        if (fs::is_directory(pathFromUtf8(place), ec)) {
            folder = place;
            return;
        }
    }
    // places always has a first entry ("data", or the non-empty override), and nothing comes
    // before it to match, so tried.front() exists.
    folder = tried.front();
}
