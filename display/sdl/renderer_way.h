#pragma once
#include <SDL.h>

#include "display/screen_way.h"
#include "display/refresh_pacer.h"

// Makes texture anew at newWidth x newHeight where it is another size or there is none;
// width and height keep the size asked for. 1 when made now, 0 when it was that size already,
// -1 when SDL could not make it.
int remakeTexture(SDL_Renderer* renderer, Uint32 format, int access, SDL_Texture*& texture, int& width,
                  int& height, int newWidth, int newHeight);

// What the two ways through an SDL renderer share: the renderer on the window, paced by its
// vertical sync or else by the clock, and one streaming texture the picture goes into, black
// until the first frame.
struct RendererWay : ScreenWay {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Uint32 pictureFormat = SDL_PIXELFORMAT_UNKNOWN;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    bool paced = false;  // no vertical sync: presents keep to the refresh by the clock
    RefreshPacer pacer;

    ~RendererWay() override;
    // The renderer; waitForFlip asks for vertical sync. False, with SDL's error, without one.
    bool start(SDL_Window* window, bool waitForFlip);
    // The texture at this size (made anew when it changes, black). False without one.
    bool fitTexture(int width, int height);
    // The texture's format; false when SDL has no such format.
    bool setFormat(const DisplayFormat& format, DisplayFormat& obtained) override;
    void showBlack() override;
    // Presents what the renderer drew, after the clock's wait where it has no vertical sync.
    void finish();

protected:
    // The texture is new: it is this size.
    virtual void textureMade(int /*width*/, int /*height*/) {}
    // The size of texture setFormat makes first.
    virtual void firstTextureSize(int& width, int& height) = 0;
};
