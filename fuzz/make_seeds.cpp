// Writes the fuzzers' starting corpus, small valid files of every shape the readers know,
// into DIR/tga, DIR/tga_file, DIR/sv, DIR/glyph_table and DIR/obj.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/glyph_table_writer.h"
#include "assets/sv_writer.h"
#include "assets/tga_writer.h"
#include "assets/write_file.h"

int main(int argc, char** argv)
{
    // Exactly one argument, the corpus directory, is accepted; anything else exits with 2, while a
    // failed write exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir + "/tga");
    std::filesystem::create_directories(dir + "/tga_file");
    std::filesystem::create_directories(dir + "/sv");
    std::filesystem::create_directories(dir + "/obj");
    std::filesystem::create_directories(dir + "/glyph_table");
    // ok gathers every write's result; each write stands before `&& ok`, so one failure never
    // skips the writes after it.
    bool ok = true;

    std::vector<Pixel> picture(5 * 3);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = Pixel(i * 0x0A1B2C);
    int n = 0;
    // The four descriptors give seed-0 to seed-3 in this order; only 0x10 also adds an id and a
    // colour map of two 24-bit entries.
    for (std::uint8_t descriptor : {0x00, 0x10, 0x20, 0x30}) {
        TgaWriteOptions options;
        options.descriptor = descriptor;
        if (descriptor == 0x10) {
            options.id = {'i', 'd'};
            options.colourMapLength = 2;
            options.colourMapEntryBits = 24;
        }
        const std::string name = "/seed-" + std::to_string(n++) + ".tga";
        ok = writeTga((dir + "/tga" + name).c_str(), picture.data(), 5, 3, options) && ok;
        // The same seeds go to both TGA corpora, so the file reader starts from exactly what the
        // memory reader gets.
        ok = writeTga((dir + "/tga_file" + name).c_str(), picture.data(), 5, 3, options) && ok;
    }

    SvModel tetrahedron;
    tetrahedron.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    tetrahedron.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    ok = writeSv((dir + "/sv/tetrahedron.sv").c_str(), tetrahedron) && ok;
    // The same four faces are written again with entryCount 2, then an empty model, giving the SV
    // corpus three shapes.
    tetrahedron.entryCount = 2;
    ok = writeSv((dir + "/sv/entries.sv").c_str(), tetrahedron) && ok;
    ok = writeSv((dir + "/sv/empty.sv").c_str(), SvModel{}) && ok;

    // A table of two glyphs, the rest failed: every kind of entry, and small.
    struct TwoGlyphs final : GlyphSource {
        // 'A' has an 8-byte bitmap and the space an empty one; -1 marks every other code as
        // failed.
        long bitmapSize(int code) override { return code == 'A' ? 8 : code == ' ' ? 0 : -1; }
        bool fetchBitmap(int code, std::uint8_t* buffer, std::size_t, GlyphMetrics& m) override
        {
            if (code == 'A')
                for (int i = 0; i < 8; ++i)
                    buffer[i] = std::uint8_t(i * 9);
            m = {code == 'A' ? 3u : 0u, code == 'A' ? 2u : 0u, -1, 12, 7};
            return true;
        }
    } twoGlyphs;
    std::vector<std::uint8_t> table;
    std::string error;
    // The table is written only when encoding succeeded; a failed encode counts like a failed
    // write.
    ok = encodeGlyphTable(twoGlyphs, "seed", 16, table, error) &&
         writeBytes((dir + "/glyph_table/two-glyphs.bin").c_str(), table) && ok;

    // The cube mixes v/t/n, v//n and bare indices in quad faces; the triangle file uses negative
    // indices, a vertex with a fourth value, and o, g and usemtl lines.
    const std::string cube =
        "# a cube of quads\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
        "vn 0 0 1\nvt 0 0\nf 5/1/1 6/1/1 7/1/1 8/1/1\nf 1//1 4//1 3//1 2//1\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\n"
        "f 4 1 5 8\n";
    const std::string relative = "o tri\nv 0 0 0\nv 10 0 0\nv 0 10 0 1\nf -3 -2 -1\ng rest\nusemtl x\n";
    ok = writeBytes((dir + "/obj/cube.obj").c_str(), std::vector<std::uint8_t>(cube.begin(), cube.end())) && ok;
    ok = writeBytes((dir + "/obj/relative.obj").c_str(), std::vector<std::uint8_t>(relative.begin(), relative.end())) && ok;
    if (!ok)
        std::fprintf(stderr, "make_seeds: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
