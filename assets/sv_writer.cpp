/*
 * Lays out an SV file as the mesh reader walks it: a zero-filled 80-byte head, the two counts,
 * filler for the entries and the skipped fields, then three 16-bit values for each vertex and
 * three indices plus a zero pad for each face.
 */
#include "assets/sv_writer.h"

#include <cstring>

#include "assets/write_file.h"

std::vector<std::uint8_t> encodeSv(const SvModel& model)
{
    std::vector<std::uint8_t> out(80, 0);
    static const char head[] = "brinkhoef mesh";
    // sizeof head - 1 leaves out the terminating zero.
    std::memcpy(out.data(), head, sizeof head - 1);
    appendU16(out, unsigned(model.entryCount));
    appendU16(out, model.countB);
    out.insert(out.end(), 6, 0);
    out.insert(out.end(), 17 * std::size_t(model.entryCount > 0 ? model.entryCount : 0), 0xE7);
    out.insert(out.end(), 36, 0);
    out.insert(out.end(), 6, 0);
    appendU16(out, unsigned(model.vertices.size()));
    for (const auto& v : model.vertices)
        for (std::int16_t c : v)
            appendU16(out, std::uint16_t(c));
    appendU16(out, unsigned(model.faces.size()));
    for (const auto& f : model.faces) {
        for (std::uint16_t i : f)
            appendU16(out, i);
        appendU16(out, 0);
    }
    return out;
}

bool writeSv(const char* path, const SvModel& model)
{
    return writeBytes(path, encodeSv(model));
}
