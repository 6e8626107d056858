// The installed demo: the program finds its data from anywhere (through symlinks too), a
// record directory given relative to where the user stands ends up there, the data is a
// component of its own, the manual's examples run as printed, the icons are cut from a frame
// of the demo, and uninstall leaves the prefix as it found it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "generators/png_read.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

namespace {

const std::string binaryDir = BRINKHOEF_BINARY_DIR;
// Under the prefix, as configured (bin/ and share/brinkhoef/ unless a packager chose others).
const std::string binDir = BRINKHOEF_INSTALL_BINDIR;
const std::string dataDir = BRINKHOEF_INSTALL_DATADIR;
const std::string hackDir = BRINKHOEF_INSTALL_HACKDIR;  // xscreensaver's hacks

bool haveData()
{
    return fs::exists(fs::path(binaryDir) / "data" / "music.mp3");
}

std::optional<std::string> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// cmake --install writes its manifest, and the install our list of the directories it made,
// into the build tree, which every install from it shares. Tests that install hold this for
// as long as they need those files, and put back what a real install left there.
class SharedInstallFiles {
public:
    SharedInstallFiles()
    {
        lock = ::open((binaryDir + "/install-test.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock >= 0)
            ::flock(lock, LOCK_EX);
        for (const char* name : names)
            saved.push_back(readFile(fs::path(binaryDir) / name));
    }
    ~SharedInstallFiles()
    {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const fs::path path = fs::path(binaryDir) / names[i];
            std::error_code ec;
            if (saved[i])
                std::ofstream(path, std::ios::binary | std::ios::trunc) << *saved[i];
            else
                fs::remove(path, ec);
        }
        if (lock >= 0)
            ::close(lock);
    }
    SharedInstallFiles(const SharedInstallFiles&) = delete;
    SharedInstallFiles& operator=(const SharedInstallFiles&) = delete;

private:
    static constexpr const char* names[] = {"install_manifest.txt", "install_manifest_data.txt",
                                            "install_manifest_program.txt", "install_directories.txt"};
    int lock = -1;
    std::vector<std::optional<std::string>> saved;
};

// All of it, or one component ("data", "program").
ProcessResult install(const std::string& prefix, const std::string& component = "")
{
    std::vector<std::string> command = {"cmake", "--install", binaryDir, "--prefix", prefix};
    if (!component.empty())
        command.insert(command.end(), {"--component", component});
    return runProcess(command, "", {}, 100);
}

std::vector<std::string> filesUnder(const fs::path& root)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory())
            files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

// A recording of frame 71 whose background came from the installed data: the band left of
// the effect window is lit.
void expectInstalledBackground(const std::string& program, const std::string& cwd)
{
    const ProcessResult record = runProcess({program, "--record", "out/frames", "--frames", "72"}, cwd);
    ASSERT_EQ(record.exitCode, 0) << record.err;
    EXPECT_EQ(record.err, "");
    RgbImage frame;
    ASSERT_TRUE(readPngRgb(cwd + "/out/frames/frame-000071.png", frame));
    bool bandLit = false;
    for (int y = 80; y < 400 && !bandLit; ++y)
        bandLit = std::any_of(&frame.rgb[y * 1920], &frame.rgb[y * 1920 + 30], [](std::uint8_t b) { return b != 0; });
    EXPECT_TRUE(bandLit);
    fs::remove_all(cwd + "/out");
}

ProcessResult uninstall()
{
    return runProcess({"cmake", "--build", binaryDir, "--target", "uninstall"}, "", {}, 100);
}

// Every path under root with its kind, and each file's bytes: what uninstall must restore.
std::map<std::string, std::string> tree(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    if (!fs::exists(root))
        return entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_symlink())
            entries[name] = "symlink to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name] = "directory";
        else
            entries[name] = "file: " + readFile(entry.path()).value_or("(unreadable)");
    }
    return entries;
}

std::string withoutOverstrikes(const std::string& manual)
{
    std::string text;
    for (char c : manual)
        if (c == '\b' && !text.empty())
            text.pop_back();
        else
            text.push_back(c);
    return text;
}

// Runs of blanks and line ends as one space, as a reader sees justified text.
std::string withBlanksJoined(const std::string& text)
{
    std::string joined;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (!blank)
            joined.push_back(c);
        else if (!joined.empty() && joined.back() != ' ')
            joined.push_back(' ');
    }
    return joined;
}

// The shell commands of each example of a manual page, as a reader would type them.
std::vector<std::string> manualExamples(const std::string& roff)
{
    std::vector<std::string> examples;
    std::istringstream lines(roff);
    std::string line, example;
    bool inExamples = false, inBlock = false;
    while (std::getline(lines, line)) {
        if (line.rfind(".SH", 0) == 0)
            inExamples = line.find("EXAMPLES") != std::string::npos;
        else if (inExamples && line == ".nf")
            inBlock = true;
        else if (inBlock && line == ".fi") {
            examples.push_back(example);
            example.clear();
            inBlock = false;
        } else if (inBlock && line.rfind(".", 0) != 0) {
            std::string command;
            for (std::size_t i = 0; i < line.size(); ++i)
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '-' || line[i + 1] == 'e'))
                    command.push_back(line[++i] == '-' ? '-' : '\\');
                else
                    command.push_back(line[i]);
            example += command + "\n";
        }
    }
    return examples;
}

}  // namespace

TEST(Install, TheProgramFindsItsDataFromAnUnrelatedDirectory)
{
    if (!haveData())
        GTEST_SKIP() << "this build has no data files to install";
    TempDir prefix, elsewhere;
    {
        SharedInstallFiles shared;
        const ProcessResult installed = install(prefix.path);
        ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    }
    for (const std::string& file :
         {binDir + "/brinkhoef", dataDir + "/base.tga", dataDir + "/font.ttf", std::string("share/doc/brinkhoef/LICENSE"),
          std::string("share/doc/brinkhoef/font-license.txt"), std::string("share/man/man6/brinkhoef.6"),
          std::string("share/applications/io.github.brinkhoef.brinkhoef.desktop"),
          std::string("share/metainfo/io.github.brinkhoef.brinkhoef.metainfo.xml"),
          std::string("share/icons/hicolor/256x256/apps/brinkhoef.png"),
          std::string("share/icons/hicolor/48x48/apps/brinkhoef.png"), hackDir + "/brinkhoef",
          std::string("share/xscreensaver/config/brinkhoef.xml")})
        EXPECT_TRUE(fs::exists(fs::path(prefix.path) / file)) << file;

    const std::string program = prefix.path + "/" + binDir + "/brinkhoef";
    const ProcessResult version = runProcess({program, "--version"}, elsewhere.path);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out.rfind("brinkhoef ", 0), 0u);
    expectInstalledBackground(program, elsewhere.path);

    // Started through links, as from ~/bin: absolute, relative, and a link to a link.
    fs::create_directory(elsewhere.path + "/links");
    fs::create_symlink(program, elsewhere.path + "/links/absolute");
    fs::create_symlink(fs::relative(program, elsewhere.path + "/links"), elsewhere.path + "/links/relative");
    fs::create_symlink("relative", elsewhere.path + "/links/chained");
    for (const char* link : {"absolute", "relative", "chained"}) {
        SCOPED_TRACE(link);
        expectInstalledBackground("links/" + std::string(link), elsewhere.path);
    }
    // xscreensaver starts its hack by the link in its folder, which is the program.
    const std::string hack = prefix.path + "/" + hackDir + "/brinkhoef";
    EXPECT_TRUE(fs::is_symlink(hack));
    EXPECT_EQ(fs::canonical(hack), fs::canonical(program));
    {
        SCOPED_TRACE("the screensaver's link");
        expectInstalledBackground(hack, elsewhere.path);
    }
    const ProcessResult joined = runProcess({program, "--record=joined", "--frames=1"}, elsewhere.path);
    EXPECT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_TRUE(fs::exists(elsewhere.path + "/joined/frame-000000.png"));

    const ProcessResult manual = runProcess({"man", "-l", "-Tutf8", prefix.path + "/share/man/man6/brinkhoef.6"});
    EXPECT_EQ(manual.exitCode, 0);
    const std::string text = withoutOverstrikes(manual.out);
    EXPECT_NE(text.find("EXIT STATUS"), std::string::npos);
    // Justified text spreads its words as the line falls: any run of blanks between them.
    EXPECT_NE(withBlanksJoined(text).find("MIT licence"), std::string::npos) << text;
    // The manual names where this install put the data and xscreensaver's hack.
    EXPECT_NE(text.find(prefix.path + "/" + dataDir + "/music.mp3"), std::string::npos) << text;
    EXPECT_NE(text.find(prefix.path + "/" + hackDir), std::string::npos) << text;
    EXPECT_NE(text.find(prefix.path + "/share/xscreensaver/config/brinkhoef.xml"), std::string::npos) << text;
    const std::string desktopFile = prefix.path + "/share/applications/io.github.brinkhoef.brinkhoef.desktop";
    const ProcessResult desktop = runProcess({"desktop-file-validate", desktopFile});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out << desktop.err;
    EXPECT_EQ(desktop.out + desktop.err, "") << "no warnings or hints either";
    const std::string entry = readFile(desktopFile).value_or("");
    EXPECT_NE(entry.find("\nIcon=brinkhoef\n"), std::string::npos) << entry;
    // The window's class (X11) and app_id (Wayland) are "brinkhoef", not the entry's id: this
    // ties the window to the entry, and so to its icon, in docks and task lists.
    EXPECT_NE(entry.find("\nStartupWMClass=brinkhoef\n"), std::string::npos) << entry;
}

// A package of the files that are the same on every architecture takes the data component.
TEST(Install, TheDataIsAComponentOfItsOwn)
{
    if (!haveData())
        GTEST_SKIP() << "this build has no data files to install";
    TempDir data, program;
    {
        SharedInstallFiles shared;
        const ProcessResult dataInstalled = install(data.path, "data");
        ASSERT_EQ(dataInstalled.exitCode, 0) << dataInstalled.out << dataInstalled.err;
        const ProcessResult programInstalled = install(program.path, "program");
        ASSERT_EQ(programInstalled.exitCode, 0) << programInstalled.out << programInstalled.err;
    }
    std::vector<std::string> expected = {"share/doc/brinkhoef/font-license.txt"};
    for (const char* name : {"26.sv", "base.tga", "feto2.sv", "font.ttf", "music.mp3", "texture.tga"})
        expected.push_back(dataDir + "/" + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesUnder(data.path), expected);
    for (const std::string& file : filesUnder(program.path))
        EXPECT_NE(file.rfind(dataDir + "/", 0), 0u) << file;
    EXPECT_TRUE(fs::exists(program.path + "/" + binDir + "/brinkhoef"));
}

TEST(Install, UninstallPutsThePrefixBackAsItWas)
{
    if (!haveData())
        GTEST_SKIP() << "this build has no data files to install";
    struct Case {
        const char* name;
        std::vector<const char*> directories;  // there before the install, some of them empty
        std::vector<const char*> files;
        std::vector<const char*> installs;  // the components installed in turn; "": all of them
    };
    const Case cases[] = {
        {"a prefix that does not exist yet", {}, {}, {""}},
        {"installed twice", {}, {}, {"", ""}},
        {"beside other programs",
         {"prefix/bin", "prefix/lib", "prefix/share/man/man6", "prefix/share/icons/hicolor/48x48/apps",
          "prefix/share/applications", "prefix/share/doc", "prefix/share/xscreensaver/config"},
         {"prefix/bin/other", "prefix/share/applications/other.desktop", "prefix/share/icons/hicolor/index.theme",
          "prefix/share/doc/other", "prefix/share/xscreensaver/config/other.xml"},
         {""}},
        {"each component on its own", {}, {}, {"data", "program"}},
        {"the data, then all of it", {"prefix/share"}, {}, {"data", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        for (const char* directory : c.directories)
            fs::create_directories(fs::path(root.path) / directory);
        for (const char* file : c.files)
            std::ofstream(fs::path(root.path) / file) << file << "\n";
        const auto before = tree(root.path);
        const std::string prefix = root.path + "/prefix";
        SharedInstallFiles shared;
        for (const char* component : c.installs) {
            const ProcessResult installed = install(prefix, component);
            ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
        }
        ASSERT_TRUE(fs::exists(prefix + "/share/icons/hicolor/48x48/apps/brinkhoef.png"));
        const ProcessResult removed = uninstall();
        EXPECT_EQ(removed.exitCode, 0) << removed.out << removed.err;
        EXPECT_EQ(tree(root.path), before);
    }
}

TEST(Install, UninstallWithoutAnInstallSaysSo)
{
    SharedInstallFiles shared;
    for (const char* manifest : {"install_manifest.txt", "install_manifest_data.txt", "install_manifest_program.txt"})
        fs::remove(binaryDir + "/" + manifest);
    const ProcessResult removed = uninstall();
    EXPECT_NE(removed.exitCode, 0);
    // cmake may say more around it (a re-run of the configuration, make's own lines).
    EXPECT_NE(removed.err.find("brinkhoef: nothing to uninstall: no " + binaryDir + "/install_manifest.txt"),
              std::string::npos)
        << removed.err;
}

TEST(Install, TheManualsExamplesRunAsPrintedFromTheInstalledCommand)
{
    if (!haveData())
        GTEST_SKIP() << "this build has no data files to install";
    TempDir prefix, work;
    {
        SharedInstallFiles shared;
        const ProcessResult installed = install(prefix.path);
        ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    }
    const auto roff = readFile(prefix.path + "/share/man/man6/brinkhoef.6");
    ASSERT_TRUE(roff);
    const std::vector<std::string> examples = manualExamples(*roff);
    ASSERT_EQ(examples.size(), 2u) << *roff;
    const char* path = std::getenv("PATH");
    const std::vector<std::string> environment = {"PATH=" + prefix.path + "/" + binDir + ":" + (path ? path : "/usr/bin:/bin"),
                                                  "TMPDIR=" + work.path};
    for (const std::string& example : examples) {
        const ProcessResult r = runProcess({"sh", "-ec", example}, work.path, environment, 100);
        EXPECT_EQ(r.exitCode, 0) << example << r.out << r.err;
    }
    // The video, and nothing else: the frames went to a temporary directory, since removed.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(work.path))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"demo.mp4"});
    const ProcessResult probe = runProcess({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type",
                                            "-of", "csv=p=0", work.path + "/demo.mp4"});
    EXPECT_EQ(probe.out, "video\naudio\n") << probe.err;
}

// The icons are made by the build; the choice of frame is dist/CMakeLists.txt's.
TEST(Install, IconsAreTheEffectWindowOfAFrameOfTheDemoAndComeOutTheSameEachTime)
{
    if (!BRINKHOEF_DATA_BUILT)
        GTEST_SKIP() << "this build makes no data files and so no icons";
    TempDir dir;
    const ProcessResult record =
        runProcess({BRINKHOEF_PROGRAM, "--record", dir.path, "--frames", "73", "--fps", "10"}, binaryDir);
    ASSERT_EQ(record.exitCode, 0) << record.err;
    const std::string frame = dir.path + "/frame-000072.png";
    RgbImage shown, large, small;
    ASSERT_TRUE(readPngRgb(frame, shown));
    ASSERT_TRUE(readPngRgb(binaryDir + "/dist/icon-256.png", large));
    ASSERT_TRUE(readPngRgb(binaryDir + "/dist/icon-48.png", small));
    ASSERT_EQ(large.width, 256);
    ASSERT_EQ(large.height, 256);
    ASSERT_EQ(small.width, 48);
    ASSERT_EQ(small.height, 48);

    // The large one is the effect window (at column 10, row 112) as shown.
    for (int y = 0; y < 256; ++y)
        ASSERT_TRUE(std::equal(&large.rgb[y * 768], &large.rgb[y * 768 + 768], &shown.rgb[(112 + y) * 1920 + 30]))
            << "row " << y;
    EXPECT_FALSE(std::all_of(large.rgb.begin(), large.rgb.end(), [&](std::uint8_t b) { return b == large.rgb[0]; }))
        << "a blank icon";

    // The small one averages the area of the large one each of its pixels covers.
    const double step = 256.0 / 48.0;
    double worst = 0;
    for (int oy = 0; oy < 48; ++oy)
        for (int ox = 0; ox < 48; ++ox)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int y = int(oy * step); y < 256 && y < (oy + 1) * step; ++y)
                    for (int x = int(ox * step); x < 256 && x < (ox + 1) * step; ++x) {
                        const double wy = std::min(y + 1.0, (oy + 1) * step) - std::max(double(y), oy * step);
                        const double wx = std::min(x + 1.0, (ox + 1) * step) - std::max(double(x), ox * step);
                        sum += wx * wy * large.rgb[(y * 256 + x) * 3 + c];
                    }
                worst = std::max(worst, std::abs(sum / (step * step) - small.rgb[(oy * 48 + ox) * 3 + c]));
            }
    EXPECT_LE(worst, 0.5 + 1e-6);

    const ProcessResult again = runProcess({std::string(BRINKHOEF_GENERATORS_DIR) + "/make_icon", frame,
                                            dir.path + "/256.png", "256", dir.path + "/48.png", "48"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(readFile(dir.path + "/256.png"), readFile(binaryDir + "/dist/icon-256.png"));
    EXPECT_EQ(readFile(dir.path + "/48.png"), readFile(binaryDir + "/dist/icon-48.png"));
}
