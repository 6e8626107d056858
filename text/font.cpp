#include "text/font.h"

void Font::build(const char*, int height, int size)
{
    pixelHeight = height;
    atlasSize = size;
}

void Font::drawString(Pixel*, const char*, float, float, int) const {}
