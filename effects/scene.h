#pragma once
#include "base/pixel.h"

// One effect that draws into the 256x256 effect window. Scene objects carry no data:
// what a scene keeps between calls lives in its own module's storage. They are created
// once and never destroyed, hence no virtual destructor.
struct Scene {
    // Called once, from Demo::init, before any scene's update or render; loads the scene's data.
    virtual void init() = 0;
    // timeSeconds is the demo time since Demo::startClock, the same clock for every scene
    // (not the time since the scene's part began). Called right before render.
    virtual void update(float timeSeconds) = 0;
    // Draws into the effect window (256x256, rows of 256), which keeps whatever the last
    // render of any scene left there.
    virtual void render(Pixel* effectWindow) = 0;
};
