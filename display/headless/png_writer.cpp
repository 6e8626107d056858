#include "display/headless/png_writer.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "base/replace_file.h"

namespace {

// libpng would print its messages on stderr itself; ours name the file and the cause once.
struct PngMessages {
    char error[128];
};

void onPngError(png_structp png, png_const_charp message)
{
    auto* messages = static_cast<PngMessages*>(png_get_error_ptr(png));
    std::snprintf(messages->error, sizeof messages->error, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Kept free of C++ objects with destructors: libpng reports errors by longjmp.
bool writeRows(std::FILE* file, const std::uint8_t* rgb, int width, int height, PngMessages& messages)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &messages, onPngError, onPngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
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

}  // namespace

bool writePngRgb(const std::string& path, const std::uint8_t* rgb, int width, int height, std::string* reason)
{
    return replaceFile(
        path,
        [&](std::FILE* file, std::string& why) {
            PngMessages messages{};
            const bool ok = writeRows(file, rgb, width, height, messages);
            if (!ok)
                why = messages.error[0] ? messages.error : "cannot encode the picture";
            return ok;
        },
        reason);
}
