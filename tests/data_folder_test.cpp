// Where the program reads its files from, run as a user would: the folder --data or
// BRINKHOEF_DATA_DIR names, alone; else data/ in the working directory, data/ beside the
// program, the installed folder; and with none of them there, one line naming each it tried.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

namespace {

const std::string binDir = BRINKHOEF_INSTALL_BINDIR;
const std::string dataDir = BRINKHOEF_INSTALL_DATADIR;

// The folder a run read from, told by the lines on the files that an empty folder lacks
// ("brinkhoef: cannot use FOLDER/texture.tga: not found"); "" when there are none, and
// "(more than one)" when they disagree.
std::string folderRead(const std::string& err)
{
    const std::string lead = "brinkhoef: cannot use ";
    std::string folder;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(lead, 0) != 0)
            continue;
        const std::string path = line.substr(lead.size(), line.find(": ", lead.size()) - lead.size());
        const std::string inFolder = path.substr(0, path.rfind('/'));
        if (!folder.empty() && folder != inFolder)
            return "(more than one)";
        folder = inFolder;
    }
    return folder;
}

// The lines of err about the data folder, or any file in it. (The font's fallback has a line
// of its own.)
std::vector<std::string> dataLines(const std::string& err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("brinkhoef: cannot", 0) == 0 || line.rfind("brinkhoef: no folder", 0) == 0)
            lines.push_back(line);
    return lines;
}

// Under a fresh root: the working directory work/, a copy of the program in prefix/BINDIR/ as
// an install puts it, and a link to it in links/.
struct Layout {
    TempDir dir;
    std::string root = fs::canonical(dir.path).string();
    std::string program = root + "/prefix/" + binDir + "/brinkhoef";

    Layout()
    {
        fs::create_directories(root + "/work");
        fs::create_directories(root + "/prefix/" + binDir);
        fs::copy_file(BRINKHOEF_PROGRAM, program);
        fs::create_directory(root + "/links");
        fs::create_symlink(program, root + "/links/brinkhoef");
    }

    // Records 2 frames in work/ with no BRINKHOEF_DATA_DIR but what environment sets.
    ProcessResult record(const std::string& command, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {}) const
    {
        std::vector<std::string> line = {command, "--record", "frames", "--frames", "2"};
        line.insert(line.end(), arguments.begin(), arguments.end());
        std::vector<std::string> variables = {"BRINKHOEF_DATA_DIR="};
        variables.insert(variables.end(), environment.begin(), environment.end());
        return runProcess(line, root + "/work", variables);
    }
};

TEST(DataFolder, TheOverrideElseTheWorkingDirectoryElseBesideTheProgramElseTheInstalledFolder)
{
    const std::string here = "work/data", beside = "prefix/" + binDir + "/data", installed = "prefix/" + dataDir;
    struct Case {
        const char* name;
        std::vector<std::string> folders;  // made under the root, empty
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        bool throughLink;
        std::string read;  // the folder read from: "data" as the program has always named it, else under the root
    };
    const Case cases[] = {
        {"data/ in the working directory before all others", {here, beside, installed}, {}, {}, false, "data"},
        {"data/ beside the program", {beside, installed}, {}, {}, false, beside},
        {"beside the program, started through a link", {beside}, {}, {}, true, beside},
        {"the installed folder", {installed}, {}, {}, false, installed},
        {"the installed folder, started through a link", {installed}, {}, {}, true, installed},
        {"--data over all", {here, beside, "other"}, {"--data", "../other"}, {}, false, "../other"},
        {"BRINKHOEF_DATA_DIR over all", {here, "other"}, {}, {"BRINKHOEF_DATA_DIR=../other"}, false, "../other"},
        {"--data over BRINKHOEF_DATA_DIR", {"other", "another"}, {"--data=../other"},
         {"BRINKHOEF_DATA_DIR=../another"}, false, "../other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Layout layout;
        for (const std::string& folder : c.folders)
            fs::create_directories(layout.root + "/" + folder);
        const ProcessResult r =
            layout.record(c.throughLink ? layout.root + "/links/brinkhoef" : layout.program, c.arguments, c.environment);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const bool relative = c.read == "data" || c.read.rfind("../", 0) == 0;
        EXPECT_EQ(folderRead(r.err), relative ? c.read : layout.root + "/" + c.read) << r.err;
    }
}

TEST(DataFolder, AnOverrideNamingNoFolderIsOneLineNamingIt)
{
    const Layout layout;
    fs::create_directories(layout.root + "/work/data");
    const ProcessResult r = layout.record(layout.program, {"--data", "nowhere"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dataLines(r.err),
              std::vector<std::string>{"brinkhoef: no folder with the demo's files: tried " + layout.root + "/work/nowhere"})
        << r.err;
    EXPECT_TRUE(fs::exists(layout.root + "/work/frames/frame-000001.png"));
}

TEST(DataFolder, NoFolderAnywhereIsOneLineNamingEachTried)
{
    const std::string installedFolder = BRINKHOEF_INSTALLED_DATA;
    if (fs::is_directory(installedFolder))
        GTEST_SKIP() << installedFolder << " is installed on this machine, and would be read";
    const Layout layout;
    const ProcessResult r = layout.record(layout.program, {});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string prefix = layout.root + "/prefix/";
    EXPECT_EQ(dataLines(r.err), std::vector<std::string>{"brinkhoef: no folder with the demo's files: tried " +
                                                         layout.root + "/work/data, " + prefix + binDir + "/data, " +
                                                         prefix + dataDir + ", " + installedFolder})
        << "one line, rather than one for each file: " << r.err;
    EXPECT_TRUE(fs::exists(layout.root + "/work/frames/frame-000001.png"));
}

}  // namespace
