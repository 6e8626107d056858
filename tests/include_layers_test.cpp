// tools/check-includes on small trees with one fault planted in each: it must name the fault
// and fail, and pass a tree without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

// A file of a tree to check: its path relative to the tree's root and its whole text.
struct SourceFile {
    const char* path;
    const char* text;
};

// A tree of sound layering: every case adds its files to it.
const std::vector<SourceFile> soundTree = {
    {"base/pixel.h", "#pragma once\n#include <cstdint>\n"},
    {"display/window_system.h", "#pragma once\n#include \"base/pixel.h\"\n"},
    {"display/sdl/sdl_window_system.cpp", "#include <SDL.h>\n#include \"display/window_system.h\"\n"},
    {"core/demo.h", "#pragma once\n#include <display/window_system.h>\n"},
    {"tests/demo_test.cpp", "#include \"core/demo.h\"\n#include \"tests/support/x.h\"\n"},
};

}  // namespace

TEST(IncludeCheck, NamesEveryUpwardIncludeAndEveryLoopOfFoldersAndPassesASoundTree)
{
    struct Case {
        const char* what;
        std::vector<SourceFile> planted;
        int exitCode;
        std::string output;  // what the report must hold; nothing at all for ""
    };
    // By these cases, base/ may not include core/, display/ may not include effects/, and text/
    // may not include effects/ either; the reported line is the directive with its leading indent
    // dropped. In the last case, display/ includes display/sdl/ and the sound tree's
    // sdl_window_system.cpp includes display/, so the loop is reported together with each include
    // that closes it.
    const Case cases[] = {
        {"a sound tree", {}, 0, ""},
        {"an upward include in angle brackets",
         {{"base/rounding.h", "#pragma once\n#include <core/demo.h>\n"}},
         1, "base/rounding.h:2: base/ may not include from core/: #include <core/demo.h>\n"},
        {"an upward include in quotes",
         {{"display/display.cpp", "#include \"display/window_system.h\"\n  #  include \"effects/scene.h\"\n"}},
         1, "display/display.cpp:2: display/ may not include from effects/: #  include \"effects/scene.h\"\n"},
        {"a sideways include between the middle layers",
         {{"text/font.cpp", "#include \"effects/scene.h\"\n"}},
         1, "text/font.cpp:1: text/ may not include from effects/: #include \"effects/scene.h\"\n"},
        {"a portable folder that includes its target's folder",
         {{"display/display.cpp", "#include \"display/sdl/sdl_window_system.h\"\n"},
          {"display/sdl/sdl_window_system.h", "#pragma once\n"}},
         1,
         "folders that include from each other: display/ -> display/sdl/ -> display/\n"
         "  display/display.cpp:1: #include \"display/sdl/sdl_window_system.h\"\n"
         "  display/sdl/sdl_window_system.cpp:2: #include \"display/window_system.h\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh tree, so planted files never carry over into the next case.
        TempDir tree;
        std::vector<SourceFile> files = soundTree;
        // Planted files are added after the sound ones; none shares a path with them.
        files.insert(files.end(), c.planted.begin(), c.planted.end());
        for (const SourceFile& f : files) {
            const std::filesystem::path path = std::filesystem::path(tree.path) / f.path;
            // create_directories makes each folder level the path needs, such as display/sdl/.
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << f.text;
        }
        // The script's path is joined to the source directory by string-literal concatenation; its
        // only argument is the tree's root.
        const ProcessResult r = runProcess({BRINKHOEF_SOURCE_DIR "/tools/check-includes", tree.path});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        // An upward include usually closes a loop too, which is reported besides.
        if (c.output.empty())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_NE(r.out.find(c.output), std::string::npos) << r.out;
        // Faults are reported on standard output only; standard error stays empty even when the
        // check fails.
        EXPECT_EQ(r.err, "");
    }
}
