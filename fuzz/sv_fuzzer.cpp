// Any bytes at all through the SV reader: it must refuse or read them without ever leaving
// the input, and every face it keeps must name vertices it has.
#include <cstddef>
#include <cstdint>

#include "assets/sv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Mesh* mesh = nullptr;
    if (decodeMesh(data, size, mesh)) {
        for (std::uint32_t f = 0; f < mesh->faceCount; ++f)
            for (int k = 0; k < 3; ++k)
                if (mesh->faces[f][k] >= mesh->vertexCount)
                    __builtin_trap();
        freeMesh(mesh);
    }
    return 0;
}
