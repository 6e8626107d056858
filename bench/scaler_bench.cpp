// The scaler on the screens the live figures are taken at, in each mode and at each CPU level:
// a 640x480 frame of random pixels scaled and converted onto the whole screen (a new screen:
// every pixel written), and onto a screen that keeps what it shows after a frame that changed
// where the demo's do, told where (the 256x256 effect window and a few characters of text),
// each beside a memcpy of the whole screen's bytes. x_memcpy is the median ratio of rounds of one scale and one memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "display/converters.h"
#include "display/scaler.h"

namespace {

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;

struct Screen {
    int width, height;
};
constexpr Screen screens[] = {{640, 480}, {1920, 1080}, {3840, 2160}};

std::vector<Pixel> randomFrame(unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Pixel> frame(std::size_t(frameWidth) * frameHeight);
    for (Pixel& p : frame)
        p = Pixel(random());
    return frame;
}

// What the demo changes in a frame: the effect window and a few characters of the page beside it.
constexpr PictureArea demoChanges[] = {{10, 112, 256, 256}, {340, 200, 40, 32}};

void changeAsTheDemoDoes(std::vector<Pixel>& frame, std::mt19937& random)
{
    for (const PictureArea& a : demoChanges)
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x)
                frame[std::size_t(y) * frameWidth + std::size_t(x)] = Pixel(random());
}

void measure(benchmark::State& state, const std::function<void()>& scaleOnce, std::vector<std::uint8_t>& screen,
             std::vector<std::uint8_t>& copy)
{
    for (auto _ : state) {
        scaleOnce();
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (int round = 0; round < 51; ++round) {
        const Clock::time_point t0 = Clock::now();
        scaleOnce();
        benchmark::ClobberMemory();
        const Clock::time_point t1 = Clock::now();
        std::memcpy(copy.data(), screen.data(), screen.size());
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        ratios.push_back(std::chrono::duration<double>(t1 - t0) / std::chrono::duration<double>(t2 - t1));
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["x_memcpy"] = ratios[ratios.size() / 2];
}

void scaleBenchmark(benchmark::State& state, ScaleMode mode, Screen size, const ScalerKernels* kernels,
                    const char* formatName, bool changesOnly)
{
    const PixelFormat& format = *findPixelFormat(formatName);
    const PixelConverter convert = chooseConverter(format.bits, format.redMask, format.greenMask, format.blueMask);
    const int bytes = format.bits / 8, pitch = size.width * bytes;
    std::vector<std::uint8_t> screen(std::size_t(pitch) * std::size_t(size.height)), copy(screen.size());
    std::vector<Pixel> frames[2] = {randomFrame(1), randomFrame(1)};
    std::mt19937 random(2);
    changeAsTheDemoDoes(frames[1], random);
    Scaler scaler;
    scaler.plan(mode, frameWidth, frameHeight, size.width, size.height, kernels);
    scaler.scale(frames[0].data(), convert, bytes, screen.data(), pitch);
    int next = 1;
    measure(
        state,
        [&] {
            // Frames that differ where the demo's do, in turn.
            if (changesOnly)
                scaler.scale(frames[next].data(), demoChanges, convert, bytes, screen.data(), pitch, false);
            else
                scaler.scale(frames[next].data(), convert, bytes, screen.data(), pitch);
            next ^= 1;
        },
        screen, copy);
    state.SetBytesProcessed(state.iterations() * std::int64_t(screen.size()));
}

const bool registered = [] {
    for (const ScalerKernels& kernels : scalerKernels())
        for (const ScaleModeName& mode : scaleModeNames)
            for (const Screen size : screens)
                for (const bool changesOnly : {false, true}) {
                    const std::string name = std::string("scale/") + mode.name + "/" +
                                             std::to_string(size.width) + "x" + std::to_string(size.height) + "/" +
                                             (changesOnly ? "changes" : "whole") + "/" + cpuLevelName(kernels.level);
                    auto run = [&kernels, mode, size, changesOnly](benchmark::State& s) {
                        if (!cpuRuns(kernels.level)) {
                            s.SkipWithError("this processor cannot run it");
                            return;
                        }
                        scaleBenchmark(s, mode.mode, size, &kernels, "rgb32", changesOnly);
                    };
                    benchmark::RegisterBenchmark(name.c_str(), run);
                }
    // Into a 16-bit screen the conversion is more than a copy.
    benchmark::RegisterBenchmark("scale/sharp/1920x1080/whole/rgb565", [](benchmark::State& s) {
        scaleBenchmark(s, ScaleMode::sharp, {1920, 1080}, nullptr, "rgb565", false);
    });
    return true;
}();

}  // namespace
