// One 640x480 frame of random pixels per iteration, converted into each display format by our
// converters, by SDL_ConvertPixels and by pixman, beside a memcpy of the same source bytes.
// x_memcpy is the time of one conversion over that of one memcpy of the frame.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "display/converters.h"
#include "display/sdl/sdl_formats.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;

struct Frame {
    std::vector<Pixel> source;
    std::vector<std::uint8_t> destination;  // room for 4 bytes a pixel, whatever the format

    Frame() : source(std::size_t(width) * height), destination(std::size_t(width) * height * 4)
    {
        std::mt19937 random(1);
        for (Pixel& p : source)
            p = Pixel(random());
    }
};

Frame& frame()
{
    static Frame f;
    return f;
}

void copyFrame()
{
    Frame& f = frame();
    std::memcpy(f.destination.data(), f.source.data(), f.source.size() * 4);
    benchmark::DoNotOptimize(f.destination.data());
    benchmark::ClobberMemory();
}

// Runs convertFrame once per iteration, then reports its time against memcpy's as the median
// ratio of rounds of one converted and one copied frame, so that both run under the same load
// of the machine.
void measure(benchmark::State& state, const std::function<void()>& convertFrame)
{
    for (auto _ : state) {
        convertFrame();
        benchmark::DoNotOptimize(frame().destination.data());
        benchmark::ClobberMemory();
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (int round = 0; round < 101; ++round) {
        const Clock::time_point t0 = Clock::now();
        convertFrame();
        benchmark::ClobberMemory();
        const Clock::time_point t1 = Clock::now();
        copyFrame();
        const Clock::time_point t2 = Clock::now();
        ratios.push_back(std::chrono::duration<double>(t1 - t0) / std::chrono::duration<double>(t2 - t1));
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["x_memcpy"] = ratios[ratios.size() / 2];
    state.SetBytesProcessed(state.iterations() * std::int64_t(frame().source.size()) * 4);
}

void convertRows(PixelConverter convert, int pixelBytes)
{
    Frame& f = frame();
    for (int y = 0; y < height; ++y)
        convert(f.source.data() + y * width, f.destination.data() + std::size_t(y) * width * pixelBytes, width);
}

pixman_format_code_t pixmanFormat(const std::string& name)
{
    if (name == "rgb32") return PIXMAN_x8r8g8b8;
    if (name == "bgr32") return PIXMAN_x8b8g8r8;
    if (name == "rgb24") return PIXMAN_r8g8b8;
    if (name == "bgr24") return PIXMAN_b8g8r8;
    if (name == "rgb565") return PIXMAN_r5g6b5;
    if (name == "bgr565") return PIXMAN_b5g6r5;
    if (name == "rgb555") return PIXMAN_x1r5g5b5;
    if (name == "abgr32") return PIXMAN_a8b8g8r8;
    return PIXMAN_x1b5g5r5;
}

void registerAll()
{
    benchmark::RegisterBenchmark("convert/memcpy", [](benchmark::State& state) { measure(state, copyFrame); });

    for (const PixelFormat& format : pixelFormats) {
        const int pixelBytes = format.bits / 8;
        const std::string name = format.name;
        const PixelConverter chosen =
            chooseConverter(format.bits, format.redMask, format.greenMask, format.blueMask, format.alphaMask);
        benchmark::RegisterBenchmark(("convert/" + name + "/ours").c_str(), [chosen, pixelBytes](benchmark::State& state) {
            measure(state, [&] { convertRows(chosen, pixelBytes); });
        });

        // Each kernel of the format, plain included, so that every one is judged beside the
        // plain one on a machine that runs a higher one (BRINKHOEF_CPU leaves the higher out).
        for (const ConverterKernel& k : format.kernels) {
            if (!cpuRuns(k.level))
                continue;
            benchmark::RegisterBenchmark(("convert/" + name + "/" + cpuLevelName(k.level)).c_str(),
                                         [&k, pixelBytes](benchmark::State& state) {
                                             measure(state, [&] { convertRows(k.convert, pixelBytes); });
                                         });
        }

        benchmark::RegisterBenchmark(("convert/" + name + "/sdl").c_str(), [&format, pixelBytes](benchmark::State& state) {
            const Uint32 target =
                sdlPixelFormat({format.bits, format.redMask, format.greenMask, format.blueMask, format.alphaMask});
            measure(state, [&] {
                Frame& f = frame();
                SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, f.source.data(), width * 4, target,
                                  f.destination.data(), width * pixelBytes);
            });
        });

        benchmark::RegisterBenchmark(("convert/" + name + "/pixman").c_str(), [name, pixelBytes](benchmark::State& state) {
            Frame& f = frame();
            pixman_image_t* from = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, f.source.data(), width * 4);
            // pixman wants rows a multiple of 4 bytes apart; 640 pixels are, in every format.
            pixman_image_t* to = pixman_image_create_bits(pixmanFormat(name), width, height,
                                                          reinterpret_cast<std::uint32_t*>(f.destination.data()),
                                                          width * pixelBytes);
            measure(state, [&] {
                pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, width, height);
            });
            pixman_image_unref(to);
            pixman_image_unref(from);
        });
    }
}

const bool registered = (registerAll(), true);

}  // namespace
