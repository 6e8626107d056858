#pragma once
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

// The files the demo reads, and the one place their names are written. The build reads the
// rows of dataFiles too (assets/data_files.cmake), for the data it makes, the browser's site
// and the install: keep one row to a line, as they are.
enum class DataFile { music, font, fontLicence, texture, feto2, mesh26, background, glyphs };

// Who needs a file. every: every build. fontSystem: only builds with a font system, which
// take the face from it. glyphTable: only builds without one (the browser), whose page font
// is the table the native build wrote of that face. shipped: read by nobody, but it goes
// wherever the data goes (the font's licence).
enum class DataUse { every, fontSystem, glyphTable, shipped };

struct DataFileRow {
    DataFile file;
    const char* name;
    DataUse use;
};

inline constexpr DataFileRow dataFiles[] = {
    {DataFile::music, "music.mp3", DataUse::every},
    {DataFile::font, "font.ttf", DataUse::fontSystem},
    {DataFile::fontLicence, "font-license.txt", DataUse::shipped},
    {DataFile::texture, "texture.tga", DataUse::every},
    {DataFile::feto2, "feto2.sv", DataUse::every},
    {DataFile::mesh26, "26.sv", DataUse::every},
    {DataFile::background, "base.tga", DataUse::every},
    {DataFile::glyphs, "glyphs.bin", DataUse::glyphTable},
};

// A row for every DataFile, in the enumeration's order, so that a file's row is
// dataFiles[file]. glyphs is the last enumerator: a file added after it moves this.
constexpr bool dataFilesFollowTheEnumeration()
{
    constexpr std::size_t count = std::size_t(DataFile::glyphs) + 1;
    if (std::size(dataFiles) != count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (dataFiles[i].file != DataFile(i))
            return false;
    return true;
}
static_assert(dataFilesFollowTheEnumeration(), "dataFiles needs one row for each DataFile, in its order");

// The folder the files are read from: "data", relative to the working directory, until
// chooseDataFolder picks another.
const std::string& dataFolder();
// Where it is read from: dataFolder() + "/" + its name.
std::string dataPath(DataFile file);

// Picks the folder the files are read from. A non-empty override (--data, BRINKHOEF_DATA_DIR)
// is taken as it is, found or not. Otherwise the first directory of: data/ in the working
// directory (kept relative, as the program has always named it), data/ beside the program,
// the installed folder as the build placed it relative to the program's directory, and as
// the build configured it. When none is there the first of them is kept, and nothing is read.
// programDirectory and the installed paths may be empty (not known, not installed).
void chooseDataFolder(const std::string& override, const std::string& programDirectory,
                      const std::string& installedFromProgram, const std::string& installed);
// The folders chooseDataFolder looked at, in order, for the line that says none was there.
const std::vector<std::string>& dataFoldersTried();
