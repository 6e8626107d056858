// The model tool, for people who want their own meshes in the demo:
//   svtool info FILE                          counts, bounds and faults of an SV file
//   svtool from-obj IN.obj OUT.sv --radius R  a Wavefront OBJ, centred, scaled and rounded
// Exit status 0 on success, 1 for a file that cannot be read or written, 2 for a bad
// command line; every failure is one line on stderr.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/sv.h"
#include "generators/mesh_check.h"
#include "generators/model.h"
#include "generators/obj_reader.h"

namespace {

const char* const usage = "usage: svtool info FILE | svtool from-obj IN.obj OUT.sv --radius R\n";

// An OBJ file the SV limits allow (65535 vertices and triangles) is a few megabytes.
constexpr long maxObjBytes = 256L << 20;

// Prints one line on stderr and returns exit status 1. Callers return its result straight from
// main, so conversion failures (a bad OBJ, rounding that leaves no faces) also end with status 1,
// not 2.
int fail(const std::string& message)
{
    std::fprintf(stderr, "svtool: %s\n", message.c_str());
    return 1;
}

// Reads the whole file into text, sizing it by seeking to the end and back. On any failure it
// returns false with error starting with the path; after a short read, text may already have been
// resized.
bool readText(const char* path, std::string& text, std::string& error)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = std::string(path) + ": cannot open";
        return false;
    }
    // Each step runs only if the ones before it succeeded, so a failed seek or ftell skips the
    // read and ends in "cannot read".
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    // Checked before the resize, so an oversized file never gets a buffer allocated for it.
    if (ok && size > maxObjBytes) {
        std::fclose(file);
        error = std::string(path) + ": larger than 256 MiB, more than an SV file could hold";
        return false;
    }
    if (ok) {
        // An empty file gives size 0; fread of 0 bytes returns 0, so ok stays true and readObj
        // gets empty text.
        text.resize(static_cast<std::size_t>(size));
        ok = std::fread(text.data(), 1, text.size(), file) == text.size();
    }
    std::fclose(file);
    if (!ok)
        error = std::string(path) + ": cannot read";
    return ok;
}

void printReport(const char* path, const Mesh& mesh)
{
    const MeshReport r = analyseMesh(mesh);
    std::printf("%s: %u vertices, %u faces\n", path, mesh.vertexCount, mesh.faceCount);
    // An empty mesh prints no bounds line, but the radius and the face lines still follow.
    if (mesh.vertexCount > 0)
        std::printf("bounds: x %g..%g, y %g..%g, z %g..%g (the demo's axes: x right, y down, z away from the eye)\n",
                    r.low.x, r.high.x, r.low.y, r.high.y, r.low.z, r.high.z);
    std::printf("radius: %.2f (the farthest vertex from the origin, which the scenes spin about)\n", r.radius);
    std::printf("degenerate faces: %u (no area, never drawn)\n", r.degenerateFaces);
    std::printf("duplicate faces: %u\n", r.duplicateFaces);
    // An open surface is reported before the winding is looked at. A closed surface with volume
    // exactly 0 falls to the inside-out line.
    if (!r.closed())
        std::printf("surface: open: %u edges of one face, %u of more than two or wound alike\n", r.openEdges,
                    r.tangledEdges);
    else if (r.volume > 0.0)
        std::printf("surface: closed, wound outward (the faces toward the eye are drawn)\n");
    else
        std::printf("surface: closed, wound inside out (the demo would draw the far side)\n");
}

int info(const char* path)
{
    Mesh* mesh = nullptr;
    std::string reason;
    if (!loadMesh(path, mesh, &reason))
        return fail(std::string(path) + ": " + reason);
    printReport(path, *mesh);
    freeMesh(mesh);
    return 0;
}

int fromObj(const char* in, const char* out, double radius)
{
    std::string text, error;
    if (!readText(in, text, error))
        return fail(error);
    Model model;
    if (!readObj(text, model, error))
        return fail(std::string(in) + ": " + error);
    // The model is scaled before toSvModel rounds it, so the chosen radius decides how many faces
    // collapse and are dropped.
    fitToRadius(model, radius);
    SvModel sv;
    int dropped = 0;
    if (!toSvModel(model, sv, dropped, error))
        return fail(std::string(in) + ": " + error);
    // Conversion can succeed with no faces left; that still counts as a failure, and OUT.sv is not
    // written.
    if (sv.faces.empty())
        return fail(std::string(in) + ": every face loses its area when rounded at radius " + std::to_string(radius) +
                    "; try a larger one");
    if (!writeSv(out, sv))
        return fail(std::string(out) + ": cannot write");
    std::printf("%s: %zu vertices, %zu faces", out, sv.vertices.size(), sv.faces.size());
    if (dropped > 0)
        std::printf(" (%d faces left out: no area once rounded)", dropped);
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // args leaves out the program name, so args[i] is argv[i + 1], which the push_back below
    // relies on.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "info")
        return info(argv[2]);
    if (!args.empty() && args[0] == "from-obj") {
        std::vector<const char*> files;
        // NAN means no --radius has been seen yet; a later --radius replaces an earlier one.
        double radius = NAN;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--radius" && i + 1 < args.size()) {
                const std::string& value = args[++i];
                const auto result = std::from_chars(value.data(), value.data() + value.size(), radius);
                // Trailing characters are rejected: "2.5x" stops the parse before the end.
                if (result.ec != std::errc() || result.ptr != value.data() + value.size())
                    radius = NAN;
                // The negated test also rejects NaN, for example "nan", which from_chars accepts.
                if (!(radius > 0.0 && radius <= 32767.0)) {
                    std::fprintf(stderr, "svtool: --radius wants a number above 0 and at most 32767, not \"%s\"\n",
                                 value.c_str());
                    return 2;
                }
            } else {
                // Any other argument counts as a file. That includes a final "--radius" with no
                // value, which leaves radius NaN and ends in the usage message.
                files.push_back(argv[i + 1]);
            }
        }
        if (files.size() == 2 && !std::isnan(radius))
            return fromObj(files[0], files[1], radius);
    }
    std::fputs(usage, stderr);
    return 2;
}
