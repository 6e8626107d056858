// Writes the glyph table of the page font: make_glyphs FONT.ttf FAMILY HEIGHT OUT.bin
// What the system's rasteriser gives for the face at that cell height, for the browser,
// which has no font system: its Font::build packs the table into the same atlas.
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <string>
#include <vector>

#include "assets/glyph_table_writer.h"
#include "assets/write_file.h"
#include "platform/fontconfig/glyph_source.h"
#include "platform/fontconfig/fontconfig_platform.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_glyphs FONT FAMILY HEIGHT OUT\n");
        return 2;
    }
    const char* family = argv[2];
    const int height = std::atoi(argv[3]);
    FontconfigPlatform system;
    if (!system.addFontFile(argv[1]))
        return 1;
    SystemGlyphSource source(family, height);
    // Another face standing in would give the browser other pictures than the program.
    if (!source.isOpen() || strcasecmp(source.familyName().c_str(), family) != 0) {
        std::fprintf(stderr, "make_glyphs: %s does not give the face \"%s\"\n", argv[1], family);
        return 1;
    }
    std::vector<std::uint8_t> table;
    std::string error;
    if (!encodeGlyphTable(source, family, height, table, error)) {
        std::fprintf(stderr, "make_glyphs: %s\n", error.c_str());
        return 1;
    }
    if (!writeBytes(argv[4], table)) {
        std::fprintf(stderr, "make_glyphs: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
