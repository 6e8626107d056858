#pragma once
#include "effects/scene.h"

// Scene 0: fills the effect window with 0x1F283F. Registered, initialised, never played.
struct SolidScene : Scene {
    void init() override;
    void update(float timeSeconds) override;
    void render(Pixel* effectWindow) override;
};
