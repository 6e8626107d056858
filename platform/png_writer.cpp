/*
 * Writes a frame as a PNG into a temporary file beside the target, closes it and renames it into
 * place. On any failure the temporary is removed, so no partial file appears under the final path.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <string>

// Kept free of C++ objects with destructors: libpng reports errors by longjmp.
static bool writeRows(std::FILE* file, const std::uint8_t* rgb, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error longjmps back here; both structs are released and the write fails.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Recording runs at tens of frames a second: fast compression, filtering still pays.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + std::size_t(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePngRgb(const char* path, const std::uint8_t* rgb, int width, int height)
{
    const std::string partial = std::string(path) + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return false;
    bool ok = writeRows(file, rgb, width, height);
    // A failed close also fails the write, even when every row was written.
    ok = (std::fclose(file) == 0) && ok;
    if (ok)
        ok = std::rename(partial.c_str(), path) == 0;
    if (!ok)
        std::remove(partial.c_str());
    return ok;
}
