// The canvas's converter (abgr32) in WebAssembly: each kernel beside a memcpy of the same
// 640x480 frame, in a page (bench/web/bench.html), in real time. x_memcpy is the median ratio
// of rounds of 200 converted and 200 copied frames, so both run under the same load; 200,
// because a page's clock is coarse (0.1 ms): a round of copies takes about 10 ms.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "display/converters.h"

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int framesPerRound = 200;

std::vector<Pixel> source(std::size_t(width) * height);
std::vector<std::uint8_t> destination(std::size_t(width) * height * 4);

void convertFrame(PixelConverter convert)
{
    for (int y = 0; y < height; ++y)
        convert(source.data() + y * width, destination.data() + std::size_t(y) * width * 4, width);
}

void copyFrame()
{
    std::memcpy(destination.data(), source.data(), source.size() * 4);
}

struct Figures {
    double ratio, convertMs, copyMs;
};

Figures measure(PixelConverter convert)
{
    std::vector<double> ratios, converts, copies;
    for (int round = 0; round < 21; ++round) {
        const double t0 = emscripten_get_now();
        for (int i = 0; i < framesPerRound; ++i)
            convertFrame(convert);
        const double t1 = emscripten_get_now();
        for (int i = 0; i < framesPerRound; ++i)
            copyFrame();
        const double t2 = emscripten_get_now();
        ratios.push_back((t1 - t0) / (t2 - t1));
        converts.push_back((t1 - t0) / framesPerRound);
        copies.push_back((t2 - t1) / framesPerRound);
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    return {median(ratios), median(converts), median(copies)};
}

}  // namespace

int main()
{
    std::mt19937 random(1);
    for (Pixel& p : source)
        p = Pixel(random());
    const PixelFormat& canvas = *findPixelFormat("abgr32");
    for (int pass = 0; pass < 2; ++pass)  // the first warms the engine's compiled code
        for (const ConverterKernel& k : canvas.kernels) {
            const Figures f = measure(k.convert);
            if (pass == 1)
                std::printf("convert/abgr32/%s x_memcpy=%.3f (%.3f ms a frame, memcpy %.3f ms)\n",
                            cpuLevelName(k.level), f.ratio, f.convertMs, f.copyMs);
        }
    std::printf("level %s\n", cpuLevelName(cpuLevel()));
    return 0;
}
