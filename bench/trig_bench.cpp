// sine and cosine beside libm's sin and cos on the same arguments (x_libm: the median ratio
// of paired rounds, ours over libm's, in this run), on:
// - WarpFrames: the 71 a warp frame takes, for frames of the first ten minutes at 60 fps;
// - QuarterPi: |x| <= pi/4, where nothing is reduced;
// - UpTo2e20: 0 .. 2^20, the size of the demo's angles after days of running;
// - AnyDouble: random bit patterns, half of them below 2^-27, most of the rest huge;
// and the exact fixed-point path alone (sineExact, cosineExact), which the fast one falls back
// on about once in 2^42 arguments, beside the same libm calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "base/trig.h"

namespace {

// Sines over all, then cosines over all: libm's would be merged into sincos calls otherwise.
template <class Sine, class Cosine>
double pass(const std::vector<double>& xs, Sine sineOf, Cosine cosineOf)
{
    double sum = 0;
    for (double x : xs)
        sum += sineOf(x);
    for (double x : xs)
        sum += cosineOf(x);
    return sum;
}

double libmPass(const std::vector<double>& xs)
{
    return pass(xs, [](double x) { return std::sin(x); }, [](double x) { return std::cos(x); });
}

template <class Sine, class Cosine>
void trigBenchmark(benchmark::State& state, const std::vector<double>& xs, Sine sineOf, Cosine cosineOf)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pass(xs, sineOf, cosineOf));
    state.SetItemsProcessed(state.iterations() * std::int64_t(2 * xs.size()));

    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(500);
    std::vector<double> ratios;
    for (int round = 0; round < 1001 && (round < 11 || Clock::now() < end); ++round) {
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(pass(xs, sineOf, cosineOf));
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(libmPass(xs));
        const Clock::time_point t2 = Clock::now();
        ratios.push_back(std::chrono::duration<double>(t1 - t0) / std::chrono::duration<double>(t2 - t1));
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["x_libm"] = ratios[ratios.size() / 2];
}

const std::vector<double>& warpFrameArguments()
{
    static const std::vector<double> xs = [] {
        std::vector<double> v;
        float wobbleStep;
        const std::uint32_t wobbleBits = 0x3E4232C8;
        std::memcpy(&wobbleStep, &wobbleBits, sizeof wobbleStep);
        for (int frame = 0; frame < 36000; frame += 1800) {
            const double t = float(float(frame) / 60.0f * 0.25f);
            for (double x : {double(3.13f) * t, 2.0 * t, 2.0 * t, double(-1.03f) * t, double(0.91f) * t})
                v.push_back(x);
            for (int k = 0; k < 66; ++k)
                v.push_back(4.0 * t + double(wobbleStep) * (k % 33));
        }
        return v;
    }();
    return xs;
}

std::vector<double> uniform(double scale)
{
    std::mt19937_64 random(5);
    std::vector<double> xs(2000);
    for (double& x : xs)
        x = double(random() >> 11) * 0x1p-53 * scale;
    return xs;
}

const std::vector<double>& quarterPi()
{
    static const std::vector<double> xs = uniform(0x1.921fb54442d18p-1);
    return xs;
}

const std::vector<double>& upTo2e20()
{
    static const std::vector<double> xs = uniform(0x1p20);
    return xs;
}

const std::vector<double>& anyDouble()
{
    static const std::vector<double> xs = [] {
        std::mt19937_64 random(6);
        std::vector<double> v;
        while (v.size() < 2000) {
            const std::uint64_t bits = random();
            double x;
            std::memcpy(&x, &bits, sizeof x);
            if (std::isfinite(x))
                v.push_back(x);
        }
        return v;
    }();
    return xs;
}

void BM_Trig_WarpFrames(benchmark::State& state)
{
    trigBenchmark(state, warpFrameArguments(), sine, cosine);
}
void BM_Trig_QuarterPi(benchmark::State& state)
{
    trigBenchmark(state, quarterPi(), sine, cosine);
}
void BM_Trig_UpTo2e20(benchmark::State& state)
{
    trigBenchmark(state, upTo2e20(), sine, cosine);
}
void BM_Trig_AnyDouble(benchmark::State& state)
{
    trigBenchmark(state, anyDouble(), sine, cosine);
}
void BM_TrigExact_QuarterPi(benchmark::State& state)
{
    trigBenchmark(state, quarterPi(), sineExact, cosineExact);
}
void BM_TrigExact_UpTo2e20(benchmark::State& state)
{
    trigBenchmark(state, upTo2e20(), sineExact, cosineExact);
}

BENCHMARK(BM_Trig_WarpFrames);
BENCHMARK(BM_Trig_QuarterPi);
BENCHMARK(BM_Trig_UpTo2e20);
BENCHMARK(BM_Trig_AnyDouble);
BENCHMARK(BM_TrigExact_QuarterPi);
BENCHMARK(BM_TrigExact_UpTo2e20);

}  // namespace
