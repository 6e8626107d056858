#pragma once

// Shows text in a box with an OK button and returns once it is dismissed; where no box can
// be shown (no display), writes the same to stderr.
void showMessage(const char* text, const char* caption);
// The same, straight to stderr.
void printMessage(const char* text, const char* caption);
