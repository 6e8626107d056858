// Loading the 640x320 background from the page cache: our reader beside a plain read of the
// same file (the floor) and SDL2_image's loader plus conversion to 32-bit pixels.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/tga.h"
#include "assets/tga_writer.h"

namespace {

// Writes a 640x320 picture of pseudo-random pixels to a file in the temporary directory on the
// first call only; every benchmark then reads the same file.
const std::string& pictureFile()
{
    static const std::string path = [] {
        std::vector<Pixel> picture(640 * 320);
        std::uint32_t seed = 1;
        for (Pixel& p : picture) {
            // A linear congruential step that wraps modulo 2^32. From seed 1 it gives 1015568748,
            // and the shift stores 3967065, so each pixel's top byte is zero.
            seed = seed * 1664525u + 1013904223u;
            p = seed >> 8;
        }
        const std::string file =
            (std::filesystem::temp_directory_path() / "brinkhoef-bench-640x320.tga").string();
        writeTga(file.c_str(), picture.data(), 640, 320);  // bottom to top, as TGA files usually are
        return file;
    }();
    return path;
}

void BM_ReadFile(benchmark::State& state)
{
    const std::string& path = pictureFile();
    // Measured once, outside the loop: the file does not change between iterations.
    const std::size_t size = std::filesystem::file_size(path);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        // A fresh buffer on each iteration, so the floor also pays for an allocation, as
        // BM_LoadTga's new[] result does.
        std::uint8_t* bytes = new std::uint8_t[size];
        benchmark::DoNotOptimize(std::fread(bytes, 1, size, file));
        std::fclose(file);
        benchmark::DoNotOptimize(bytes);
        delete[] bytes;
    }
}

void BM_LoadTga(benchmark::State& state)
{
    const std::string& path = pictureFile();
    for (auto _ : state) {
        // The caller owns the returned array and frees it with delete[].
        Pixel* pixels = loadTga(path.c_str());
        benchmark::DoNotOptimize(pixels);
        delete[] pixels;
    }
}

void BM_SdlImageLoadAndConvert(benchmark::State& state)
{
    const std::string& path = pictureFile();
    for (auto _ : state) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        // Both surfaces are freed on every iteration, converted first.
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
        benchmark::DoNotOptimize(converted->pixels);
        SDL_FreeSurface(converted);
        SDL_FreeSurface(loaded);
    }
}

// The conversion alone, from bytes already in memory.
void BM_DecodeTga(benchmark::State& state)
{
    std::vector<Pixel> picture(640 * 320, 0x123456);
    // The bytes are built in memory once, so the loop times decoding alone, without file reads.
    const std::vector<std::uint8_t> bytes = encodeTga(picture.data(), 640, 320);
    for (auto _ : state) {
        Pixel* pixels = decodeTga(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(pixels);
        delete[] pixels;
    }
}

}  // namespace

BENCHMARK(BM_ReadFile);
BENCHMARK(BM_LoadTga);
BENCHMARK(BM_SdlImageLoadAndConvert);
BENCHMARK(BM_DecodeTga);
