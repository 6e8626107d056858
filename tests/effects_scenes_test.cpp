// The effect scenes of the registry, reading their files from ./data as the demo does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/sv.h"
#include "assets/sv_writer.h"
#include "assets/tga_writer.h"
#include "base/utf8_path.h"
#include "core/scene_registry.h"
#include "core/solid_scene.h"
#include "effects/mesh_scene.h"
#include "effects/warp_scene.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr Pixel windowJunk = 0x5A123456;

// Created once and never destroyed, as in the demo; the objects hold no state of their own.
Scene* const* registry()
{
    static Scene* scenes[sceneRegistrySize];
    static const bool created = (createScenes(scenes), true);
    (void)created;
    return scenes;
}

// A fresh current directory with an empty data/ folder; the scenes' state is reset after.
class SceneFiles : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path previous;
    Scene* const* scenes = registry();
    std::vector<Pixel> window = std::vector<Pixel>(256 * 256, windowJunk);

    void SetUp() override
    {
        previous = std::filesystem::current_path();
        ASSERT_TRUE(std::filesystem::create_directory(pathFromUtf8(dir.path + "/data")));
        std::filesystem::current_path(pathFromUtf8(dir.path));
    }

    void TearDown() override
    {
        std::filesystem::current_path(previous);
        delete[] warpTexture;
        warpTexture = nullptr;
        for (Mesh*& slot : meshSlots) {
            freeMesh(slot);
            slot = nullptr;
        }
    }

    void initScenes()
    {
        for (int i = 0; i < sceneRegistrySize; ++i)
            scenes[i]->init();
    }

    void writeTexture(int width, int height)
    {
        std::vector<Pixel> texels(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                texels[std::size_t(y) * width + x] = Pixel(x) << 16 | Pixel(y) << 8 | 0x80;
        ASSERT_TRUE(writeTga("data/texture.tga", texels.data(), width, height));
    }

    // One face lit head-on, its corners (x0, y0), (x0 + 20, y0), (x0, y0 + 20) at z = 0.
    static void writeFace(const char* path, int x0, int y0)
    {
        SvModel model;
        model.vertices = {{std::int16_t(x0), 0, std::int16_t(-y0)},
                          {std::int16_t(x0 + 20), 0, std::int16_t(-y0)},
                          {std::int16_t(x0), 0, std::int16_t(-y0 - 20)}};
        model.faces = {{0, 2, 1}};
        ASSERT_TRUE(writeSv(path, model));
    }

    void play(int index, float time)
    {
        scenes[index]->update(time);
        scenes[index]->render(window.data());
    }

    Pixel at(int x, int y) const { return window[std::size_t(y) * 256 + x]; }
};

TEST_F(SceneFiles, RegistryHoldsTheEffectsInIndexOrder)
{
    EXPECT_NE(dynamic_cast<SolidScene*>(scenes[0]), nullptr);
    EXPECT_NE(dynamic_cast<WarpScene*>(scenes[1]), nullptr);
    EXPECT_NE(dynamic_cast<MeshScene<0>*>(scenes[2]), nullptr);
    EXPECT_NE(dynamic_cast<MeshScene<1>*>(scenes[3]), nullptr);
    EXPECT_EQ(meshInstances[0].file, DataFile::feto2);
    EXPECT_EQ(meshInstances[1].file, DataFile::mesh26);
}

TEST_F(SceneFiles, EachSceneDrawsWhatItsOwnFileHolds)
{
    writeTexture(256, 256);
    writeFace("data/feto2.sv", -20, -20);  // at scale 5: the upper left
    writeFace("data/26.sv", 10, 10);       // at scale 2: right of and below the centre
    initScenes();

    play(1, 0.0f);
    // Grid corner (0, 0) at time 0 samples texel (13.7, 84.8), so column 14, row 85, blended
    // a quarter into the junk, whose fourth byte stays.
    const Pixel texel = 14 << 16 | 85 << 8 | 0x80;
    auto blend = [](Pixel t, Pixel o, int shift) {
        return ((((t >> shift) & 0xFF) + 3 * ((o >> shift) & 0xFF)) >> 2) << shift;
    };
    EXPECT_EQ(at(0, 0), (windowJunk & 0xFF000000u) | blend(texel, windowJunk, 16) | blend(texel, windowJunk, 8) |
                            blend(texel, windowJunk, 0));

    play(2, 0.0f);
    EXPECT_EQ(at(40, 40), 0xBF7F7Fu);   // feto2's face: (28, 28) to (128, 128)
    EXPECT_EQ(at(160, 160), 0x2F1F3Fu);

    play(3, 0.0f);
    EXPECT_EQ(at(150, 150), 0x8F7FAFu);  // 26's face: (148, 148) to (188, 188)
    EXPECT_EQ(at(40, 40), 0x2F1F3Fu);
}

TEST_F(SceneFiles, MissingFilesLeaveTheWarpAloneAndTheMeshesClear)
{
    initScenes();
    play(1, 5.0f);
    EXPECT_TRUE(std::all_of(window.begin(), window.end(), [](Pixel p) { return p == windowJunk; }));
    for (int index : {2, 3}) {
        std::fill(window.begin(), window.end(), windowJunk);
        play(index, 5.0f);
        EXPECT_TRUE(std::all_of(window.begin(), window.end(), [](Pixel p) { return p == 0x2F1F3F; })) << index;
    }
}

TEST_F(SceneFiles, TextureOfAnotherSizeLeavesTheWindowAlone)
{
    for (const auto& [width, height] : {std::pair{255, 256}, std::pair{256, 128}, std::pair{512, 512}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        writeTexture(width, height);
        WarpScene warp;
        warp.init();
        EXPECT_EQ(warpTexture, nullptr);
        warp.update(5.0f);
        warp.render(window.data());
        EXPECT_TRUE(std::all_of(window.begin(), window.end(), [](Pixel p) { return p == windowJunk; }));
    }
}

}  // namespace
