// The effects against what they are measured by, each pair in one run:
// - fillTriangle beside SDL's software renderer (SDL_RenderGeometry on a surface) and beside
//   memset of as many bytes as the fill covers, on small (sides 5-15 px) and large (sides
//   128-320 px, partly clipped) random triangles in a 256x256 buffer;
// - sortDepthKeys beside std::stable_sort on the same keys;
// - one frame of each mesh scene (the generated meshes when build/data has them, and a
//   65,535-face torus) and of the warp scene, beside a memcpy of the 256x256 window
//   (x_memcpy: the median ratio of rounds of one frame and one copy); and, to see where a
//   warp frame goes, its grid alone and its cells alone in each variant.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "assets/sv.h"
#include "assets/sv_writer.h"
#include "assets/tga.h"
#include "effects/depth_sort.h"
#include "effects/mesh_scene.h"
#include "effects/rasteriser.h"
#include "effects/warp_scene.h"

namespace {

constexpr int side = 256;

// A 256x256 buffer on a cache-line boundary, as the demo allocates its effect window.
class WindowBuffer {
public:
    explicit WindowBuffer(Pixel fill = 0) : pixels(new (std::align_val_t{64}) Pixel[side * side])
    {
        std::fill_n(pixels, side * side, fill);
    }
    ~WindowBuffer() { ::operator delete[](pixels, std::align_val_t{64}); }
    WindowBuffer(const WindowBuffer&) = delete;
    WindowBuffer& operator=(const WindowBuffer&) = delete;
    Pixel* data() const { return pixels; }
    std::size_t size() const { return std::size_t(side) * side; }

private:
    Pixel* pixels;
};

struct TriangleSet {
    std::vector<Triangle2D> triangles;
    std::vector<Pixel> colours;
    std::vector<std::size_t> coveredBytes;  // per triangle, as filled by fillTriangle
    std::size_t totalBytes = 0;
};

float distance(float ax, float ay, float bx, float by)
{
    return std::hypot(ax - bx, ay - by);
}

// Random triangles whose three sides all lie in [shortest, longest], vertices in [low, high).
TriangleSet makeTriangles(int count, float shortest, float longest, float low, float high, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(low, high);
    std::uniform_real_distribution<float> offset(-longest, longest);
    TriangleSet set;
    std::vector<Pixel> scratch(side * side);
    while (int(set.triangles.size()) < count) {
        const float x0 = coordinate(random), y0 = coordinate(random);
        const Triangle2D t = {x0, y0, x0 + offset(random), y0 + offset(random),
                              x0 + offset(random), y0 + offset(random)};
        const float a = distance(t.x0, t.y0, t.x1, t.y1), b = distance(t.x1, t.y1, t.x2, t.y2),
                    c = distance(t.x2, t.y2, t.x0, t.y0);
        if (std::min({a, b, c}) < shortest || std::max({a, b, c}) > longest)
            continue;
        const Pixel colour = Pixel(random()) & 0xFFFFFF;
        std::fill(scratch.begin(), scratch.end(), 0xFF000000u);
        fillTriangle(t, 0x010101, scratch.data(), side, side);
        const std::size_t covered = std::size_t(std::count(scratch.begin(), scratch.end(), 0xFF010101u));
        set.triangles.push_back(t);
        set.colours.push_back(colour);
        set.coveredBytes.push_back(covered * sizeof(Pixel));
        set.totalBytes += covered * sizeof(Pixel);
    }
    return set;
}

const TriangleSet& smallTriangles()
{
    static const TriangleSet set = makeTriangles(2000, 5, 15, 0, side, 1);
    return set;
}

const TriangleSet& largeTriangles()
{
    static const TriangleSet set = makeTriangles(200, 128, 320, -32, side + 32, 2);
    return set;
}

void fillWith(benchmark::State& state, const TriangleSet& set,
              void (*fill)(const Triangle2D&, Pixel, Pixel*, int, int))
{
    WindowBuffer buffer;
    for (auto _ : state) {
        for (std::size_t i = 0; i < set.triangles.size(); ++i)
            fill(set.triangles[i], set.colours[i], buffer.data(), side, side);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(set.triangles.size()));
    state.SetBytesProcessed(state.iterations() * std::int64_t(set.totalBytes));
}

void fillSdl(benchmark::State& state, const TriangleSet& set)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        SDL_FreeSurface(surface);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    std::vector<SDL_Vertex> vertices;
    for (std::size_t i = 0; i < set.triangles.size(); ++i) {
        const Triangle2D& t = set.triangles[i];
        const Pixel c = set.colours[i];
        const SDL_Color colour = {Uint8(c >> 16), Uint8(c >> 8), Uint8(c), 255};
        vertices.push_back({{t.x0, t.y0}, colour, {0, 0}});
        vertices.push_back({{t.x1, t.y1}, colour, {0, 0}});
        vertices.push_back({{t.x2, t.y2}, colour, {0, 0}});
    }
    for (auto _ : state) {
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), int(vertices.size()), nullptr, 0);
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(set.triangles.size()));
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// The floor: storing as many bytes as each triangle covers, contiguously, with no reads.
// Each triangle's bytes follow the previous one's through the buffer, so the stores cover
// the same 256 KB as the fills rather than staying in the first level of cache.
void fillMemset(benchmark::State& state, const TriangleSet& set)
{
    WindowBuffer buffer;
    auto* bytes = reinterpret_cast<unsigned char*>(buffer.data());
    const std::size_t size = buffer.size() * sizeof(Pixel);
    std::size_t at = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < set.triangles.size(); ++i) {
            const std::size_t count = set.coveredBytes[i];
            if (at + count > size)
                at = 0;
            std::memset(bytes + at, int(set.colours[i] & 0xFF), count);
            at += count;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(set.triangles.size()));
    state.SetBytesProcessed(state.iterations() * std::int64_t(set.totalBytes));
}

void BM_FillSmall_Ours(benchmark::State& state) { fillWith(state, smallTriangles(), fillTriangle); }
void BM_FillSmall_Sdl(benchmark::State& state) { fillSdl(state, smallTriangles()); }
void BM_FillSmall_Memset(benchmark::State& state) { fillMemset(state, smallTriangles()); }
void BM_FillLarge_Ours(benchmark::State& state) { fillWith(state, largeTriangles(), fillTriangle); }
void BM_FillLarge_Sdl(benchmark::State& state) { fillSdl(state, largeTriangles()); }
void BM_FillLarge_Memset(benchmark::State& state) { fillMemset(state, largeTriangles()); }
// The same sliver, once with its top just above the window, once a million rows above it:
// the rows above the window draw nothing, so the two should cost about the same.
void fillSliver(benchmark::State& state, float top)
{
    std::vector<Pixel> window(256 * 256);
    const Triangle2D sliver = {128.0f, top, 148.0f, 168.0f, 150.5f, 168.0f};
    for (auto _ : state) {
        fillTriangle(sliver, 0x123456, window.data(), 256, 256);
        benchmark::DoNotOptimize(window.data());
    }
}
void BM_FillSliver_JustAbove(benchmark::State& state) { fillSliver(state, -20.0f); }
void BM_FillSliver_FarAbove(benchmark::State& state) { fillSliver(state, -1048448.0f); }
BENCHMARK(BM_FillSliver_JustAbove);
BENCHMARK(BM_FillSliver_FarAbove);

BENCHMARK(BM_FillSmall_Ours);
BENCHMARK(BM_FillSmall_Sdl);
BENCHMARK(BM_FillSmall_Memset);
BENCHMARK(BM_FillLarge_Ours);
BENCHMARK(BM_FillLarge_Sdl);
BENCHMARK(BM_FillLarge_Memset);

// Each fill variant that runs here, plain included, on both sets. The mesh frames below are
// what the fill serves: BRINKHOEF_CPU picks the variant they use.
void registerFillVariants()
{
    for (const FillVariant& variant : fillVariants()) {
        if (!cpuRuns(variant.level))
            continue;
        const std::string level = cpuLevelName(variant.level);
        benchmark::RegisterBenchmark(("BM_FillSmall/" + level).c_str(), [&variant](benchmark::State& state) {
            fillWith(state, smallTriangles(), variant.fillTriangle);
        });
        benchmark::RegisterBenchmark(("BM_FillLarge/" + level).c_str(), [&variant](benchmark::State& state) {
            fillWith(state, largeTriangles(), variant.fillTriangle);
        });
    }
}
const bool fillVariantsRegistered = (registerFillVariants(), true);

std::vector<std::uint32_t> randomKeys(std::uint32_t count)
{
    std::mt19937 random(count);
    std::vector<std::uint32_t> keys(count);
    for (std::uint32_t i = 0; i < count; ++i)
        keys[i] = (random() & 0xFFFF) | i << 16;
    return keys;
}

// Both sorts start from the same unsorted keys in every iteration (the copy is in both).
void BM_SortDepthKeys(benchmark::State& state)
{
    const auto count = std::uint32_t(state.range(0));
    const std::vector<std::uint32_t> original = randomKeys(count);
    std::vector<std::uint32_t> keys(count), scratch(count);
    for (auto _ : state) {
        std::copy(original.begin(), original.end(), keys.begin());
        sortDepthKeys(keys.data(), scratch.data(), count);
        benchmark::DoNotOptimize(scratch.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_StableSort(benchmark::State& state)
{
    const auto count = std::uint32_t(state.range(0));
    const std::vector<std::uint32_t> original = randomKeys(count);
    std::vector<std::uint32_t> keys(count);
    for (auto _ : state) {
        std::copy(original.begin(), original.end(), keys.begin());
        std::stable_sort(keys.begin(), keys.end(),
                         [](std::uint32_t a, std::uint32_t b) { return (a & 0xFFFF) < (b & 0xFFFF); });
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SortDepthKeys)->Arg(2000)->Arg(65535);
BENCHMARK(BM_StableSort)->Arg(2000)->Arg(65535);

std::string dataFile(const char* name)
{
    return std::string(BRINKHOEF_BINARY_DIR) + "/data/" + name;
}

// One scene frame against one memcpy of the 256x256 window, as the median ratio of rounds of
// one of each, so that both run under the same load of the machine: 1001 rounds, or as many
// as half a second holds for slow frames.
double windowMemcpyRatio(const std::function<void()>& drawFrame)
{
    static WindowBuffer from(0x123456), to;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(500);
    std::vector<double> ratios;
    for (int round = 0; round < 1001 && (round < 11 || Clock::now() < end); ++round) {
        const Clock::time_point t0 = Clock::now();
        drawFrame();
        benchmark::ClobberMemory();
        const Clock::time_point t1 = Clock::now();
        std::memcpy(to.data(), from.data(), side * side * sizeof(Pixel));
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        ratios.push_back(std::chrono::duration<double>(t1 - t0) / std::chrono::duration<double>(t2 - t1));
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}

// A closed torus of 256 x 128 quads, one face short of 65,536 faces, filling the window at
// the projection scale of mesh instance 1.
Mesh* stressMesh()
{
    static Mesh* mesh = [] {
        constexpr int around = 256, tube = 128;
        SvModel model;
        for (int i = 0; i < around; ++i)
            for (int j = 0; j < tube; ++j) {
                const double a = 2 * M_PI * i / around, b = 2 * M_PI * j / tube;
                const double ring = 45 + 18 * std::cos(b);
                model.vertices.push_back({std::int16_t(std::lround(ring * std::cos(a))),
                                          std::int16_t(std::lround(18 * std::sin(b))),
                                          std::int16_t(std::lround(ring * std::sin(a)))});
            }
        auto index = [](int i, int j) { return std::uint16_t((i % around) * tube + j % tube); };
        for (int i = 0; i < around; ++i)
            for (int j = 0; j < tube; ++j) {
                model.faces.push_back({index(i, j), index(i + 1, j), index(i + 1, j + 1)});
                model.faces.push_back({index(i, j), index(i + 1, j + 1), index(i, j + 1)});
            }
        model.faces.pop_back();
        const std::vector<std::uint8_t> file = encodeSv(model);
        Mesh* loaded = nullptr;
        decodeMesh(file.data(), file.size(), loaded);
        return loaded;
    }();
    return mesh;
}

// Frames at 60 per second from demo time 0, so the mesh turns through many orientations.
void meshFrames(benchmark::State& state, int instance, Mesh* mesh)
{
    if (!mesh) {
        state.SkipWithError("mesh not available (build the data files first)");
        return;
    }
    Mesh* const saved = meshSlots[instance];
    meshSlots[instance] = mesh;
    WindowBuffer window;
    int frame = 0;
    const auto drawFrame = [&] {
        updateMesh(instance, float(frame++) / 60.0f);
        renderMesh(instance, window.data());
    };
    for (auto _ : state) {
        drawFrame();
        benchmark::ClobberMemory();
    }
    state.counters["x_memcpy"] = windowMemcpyRatio(drawFrame);
    meshSlots[instance] = saved;
    state.counters["faces"] = double(mesh->faceCount);
}

Mesh* dataMesh(const char* name)
{
    Mesh* mesh = nullptr;
    loadMesh(dataFile(name).c_str(), mesh);
    return mesh;
}

void BM_MeshFrame_Feto2(benchmark::State& state)
{
    static Mesh* mesh = dataMesh("feto2.sv");
    meshFrames(state, 0, mesh);
}
void BM_MeshFrame_26(benchmark::State& state)
{
    static Mesh* mesh = dataMesh("26.sv");
    meshFrames(state, 1, mesh);
}
void BM_MeshFrame_Stress65535(benchmark::State& state)
{
    meshFrames(state, 1, stressMesh());
}
BENCHMARK(BM_MeshFrame_Feto2);
BENCHMARK(BM_MeshFrame_26);
BENCHMARK(BM_MeshFrame_Stress65535);

// The generated texture, or a hashed stand-in when build/data has none.
Pixel* warpBenchTexture()
{
    static std::vector<Pixel> texture = [] {
        int width = 0, height = 0;
        Pixel* loaded = loadTga(dataFile("texture.tga").c_str(), &width, &height);
        std::vector<Pixel> texels(side * side);
        if (loaded && width == side && height == side)
            std::copy(loaded, loaded + side * side, texels.begin());
        else
            for (std::size_t i = 0; i < texels.size(); ++i)
                texels[i] = Pixel(i * 2654435761u) & 0xFFFFFF;
        delete[] loaded;
        return texels;
    }();
    return texture.data();
}

void BM_WarpFrame(benchmark::State& state)
{
    Pixel* const saved = warpTexture;
    warpTexture = warpBenchTexture();
    WindowBuffer window;
    int frame = 0;
    const auto drawFrame = [&] {
        computeWarpGrid(float(frame++) / 60.0f * 0.25f);
        drawWarpCells(window.data());
    };
    for (auto _ : state) {
        drawFrame();
        benchmark::ClobberMemory();
    }
    state.counters["x_memcpy"] = windowMemcpyRatio(drawFrame);
    warpTexture = saved;
}
BENCHMARK(BM_WarpFrame);

// The grid alone, the part of a warp frame that does not touch pixels, in each form this
// processor runs.
void registerWarpGrid()
{
    for (const WarpGridVariant& variant : warpGridVariants()) {
        if (!cpuRuns(variant.level))
            continue;
        const std::string name = std::string("BM_WarpGrid/") + cpuLevelName(variant.level);
        benchmark::RegisterBenchmark(name.c_str(), [&variant](benchmark::State& state) {
            int frame = 0;
            for (auto _ : state) {
                variant.compute(float(frame++) / 60.0f * 0.25f);
                benchmark::ClobberMemory();
            }
        });
    }
}
const bool warpGridRegistered = (registerWarpGrid(), true);

// The cells alone, in each variant this processor runs, over the grids of 64 frames copied in
// (8.7 KB a frame, a small part of the time).
void registerWarpCells()
{
    for (const WarpDrawVariant& variant : warpDrawVariants()) {
        if (!cpuRuns(variant.level))
            continue;
        const std::string name = std::string("BM_WarpCells/") + cpuLevelName(variant.level);
        benchmark::RegisterBenchmark(name.c_str(), [&variant](benchmark::State& state) {
            static const std::vector<std::vector<WarpPoint>> grids = [] {
                std::vector<std::vector<WarpPoint>> all;
                for (int frame = 0; frame < 64; ++frame) {
                    computeWarpGrid(float(frame) / 60.0f * 0.25f);
                    all.emplace_back(&warpGrid[0][0], &warpGrid[0][0] + warpGridSize * warpGridSize);
                }
                return all;
            }();
            Pixel* const saved = warpTexture;
            warpTexture = warpBenchTexture();
            WindowBuffer window;
            std::size_t frame = 0;
            for (auto _ : state) {
                std::memcpy(warpGrid, grids[frame++ % grids.size()].data(), sizeof warpGrid);
                variant.drawCells(window.data());
                benchmark::ClobberMemory();
            }
            warpTexture = saved;
        });
    }
}
const bool warpCellsRegistered = (registerWarpCells(), true);

void BM_WindowMemcpy(benchmark::State& state)
{
    WindowBuffer from(0x123456), to;
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), side * side * sizeof(Pixel));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(side * side * sizeof(Pixel)));
}
BENCHMARK(BM_WindowMemcpy);

}  // namespace
