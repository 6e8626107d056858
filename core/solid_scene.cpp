#include "core/solid_scene.h"

void SolidScene::init() {}

void SolidScene::update(float) {}

void SolidScene::render(Pixel* effectWindow)
{
    for (int i = 0; i < 256 * 256; ++i)
        effectWindow[i] = 0x1F283F;  // whole word: the fourth byte becomes 0 too
}
