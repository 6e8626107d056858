// Inputs that once broke a reader stay here for good: each must now be refused or read safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/glyph_table.h"
#include "assets/sv.h"
#include "assets/tga.h"
#include "assets/write_file.h"
#include "generators/model.h"
#include "generators/obj_reader.h"
#include "tests/support/subprocess.h"

namespace fs = std::filesystem;

// Reads every file under fuzz/regressions/<reader> in the source tree as raw bytes; a missing
// folder gives an empty list, so that reader is then not exercised.
static std::vector<std::vector<std::uint8_t>> keptInputs(const char* reader)
{
    std::vector<std::vector<std::uint8_t>> inputs;
    // BRINKHOEF_SOURCE_DIR is set by the build, so the kept inputs are found whatever the current
    // directory is.
    const fs::path dir = fs::path(BRINKHOEF_SOURCE_DIR) / "fuzz" / "regressions" / reader;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return inputs;
}

TEST(FuzzRegressions, KeptInputsAreHandledSafely)
{
    // These need only decode without crashing; the result, null on refusal, is deleted at once.
    for (const auto& input : keptInputs("tga")) {
        int width = 0, height = 0;
        delete[] decodeTga(input.data(), input.size(), &width, &height);
    }
    TempDir dir;
    const std::string path = dir.path + "/input.tga";
    // Each input overwrites the same file before loadTga reads it back.
    for (const auto& input : keptInputs("tga_file")) {
        // The file path gives what the memory path gives, picture or reason.
        ASSERT_TRUE(writeBytes(path.c_str(), input));
        int fileWidth = 0, fileHeight = 0, memoryWidth = 0, memoryHeight = 0;
        std::string fileReason, memoryReason;
        const std::unique_ptr<Pixel[]> fromFile(loadTga(path.c_str(), &fileWidth, &fileHeight, &fileReason));
        const std::unique_ptr<Pixel[]> fromMemory(
            decodeTga(input.data(), input.size(), &memoryWidth, &memoryHeight, &memoryReason));
        // Both must refuse or both succeed, with the same reason string; a picture is then
        // compared for size and for every pixel.
        ASSERT_EQ(fromFile == nullptr, fromMemory == nullptr);
        EXPECT_EQ(fileReason, memoryReason);
        if (fromFile) {
            ASSERT_EQ(fileWidth, memoryWidth);
            ASSERT_EQ(fileHeight, memoryHeight);
            EXPECT_TRUE(std::equal(fromFile.get(), fromFile.get() + std::size_t(fileWidth) * fileHeight,
                                   fromMemory.get()));
        }
    }
    for (const auto& input : keptInputs("sv")) {
        Mesh* mesh = nullptr;
        // Only a successful decode leaves a mesh to free.
        if (decodeMesh(input.data(), input.size(), mesh))
            freeMesh(mesh);
    }
    for (const auto& input : keptInputs("glyph_table")) {
        GlyphTable table;
        std::string error;
        decodeGlyphTable(input.data(), input.size(), table, error);
    }
    for (const auto& input : keptInputs("obj")) {
        Model model;
        std::string error;
        // An accepted OBJ is also fitted to radius 22 and converted, so these inputs reach the
        // later stages too; their outcome is not checked.
        if (readObj(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()), model, error)) {
            fitToRadius(model, 22);
            SvModel sv;
            int dropped = 0;
            toSvModel(model, sv, dropped, error);
        }
    }
}
