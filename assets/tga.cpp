#include "assets/tga.h"

// Stand-in until the reader lands.
Pixel* loadTga(const char*, int*, int*)
{
    return nullptr;
}
