#pragma once

// Shows text in a box with an OK button and returns once it is dismissed; where no box can
// be shown (no display), writes the same to stderr. parent, an SDL_Window or null, is the
// window the box must stay above.
void showMessage(const char* text, const char* caption, void* parent = nullptr);
// The same, straight to stderr.
void printMessage(const char* text, const char* caption);
