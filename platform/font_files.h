#pragma once

// Makes the faces of a font file findable by family name for the rest of the process
// (fontconfig's application fonts). removeFontFile forgets every file added so.
bool addFontFile(const char* path);
bool removeFontFile(const char* path);
