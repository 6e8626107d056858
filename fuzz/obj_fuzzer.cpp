// Any text at all through svtool's from-obj path: the OBJ reader must refuse it with a reason
// or read a model whose every face names vertices it has, which then fits and converts to an
// SV model or is refused with a reason, with no undefined behaviour on the way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "generators/model.h"
#include "generators/obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Model model;
    std::string error;
    if (readObj(std::string_view(reinterpret_cast<const char*>(data), size), model, error)) {
        for (const auto& face : model.faces)
            for (auto index : face)
                if (index >= model.vertices.size())
                    __builtin_trap();
        fitToRadius(model, 22);
        SvModel sv;
        int dropped = 0;
        if (!toSvModel(model, sv, dropped, error) && error.empty())
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
