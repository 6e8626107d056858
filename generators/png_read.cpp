/*
 * Loads a PNG through libpng's simplified API, asking for 8-bit RGB so any colour type or bit
 * depth arrives as three bytes per pixel.
 */
#include "generators/png_read.h"

#include <png.h>

#include <cstring>

bool readPngRgb(const std::string& path, RgbImage& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}
