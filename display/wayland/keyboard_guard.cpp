#include "display/wayland/keyboard_guard.h"

#include <dlfcn.h>
#include <xkbcommon/xkbcommon.h>

// SDL 2.26 leaves a Wayland keyboard's xkb keymap and state null until the compositor sends the
// keymap, and uses them unchecked:
// - on modifiers, xkb_state_update_mask(state), then, on the first layout it hears of,
//   xkb_keymap_key_for_each(keymap) to remap the keys;
// - on keys, and keys already held when the window gains the focus, from a keymap without layout
//   names (a virtual keyboard's), xkb_keymap_key_get_syms_by_level at its layout, which stays
//   XKB_LAYOUT_INVALID until the first modifiers event: libxkbcommon 1.5 wraps that to one past
//   the last layout of a key that has one, and reads past its layouts.
// Debian's SDL links libxkbcommon rather than loading it, so its calls bind to these definitions
// of the program's. Each passes the call on unchanged unless it is one of those.

namespace {

template <typename Function>
Function libraryDefinition(Function, const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct Library {
    decltype(&xkb_state_update_mask) updateMask = libraryDefinition(&xkb_state_update_mask, "xkb_state_update_mask");
    decltype(&xkb_keymap_key_for_each) keyForEach =
        libraryDefinition(&xkb_keymap_key_for_each, "xkb_keymap_key_for_each");
    decltype(&xkb_keymap_key_get_syms_by_level) symsByLevel =
        libraryDefinition(&xkb_keymap_key_get_syms_by_level, "xkb_keymap_key_get_syms_by_level");
};

const Library& library()
{
    static const Library functions;
    return functions;
}

}  // namespace

void guardWaylandKeyboard() { library(); }

extern "C" {

// Modifiers before a keymap: nothing to update yet; the keymap brings its own state.
xkb_state_component xkb_state_update_mask(xkb_state* state, xkb_mod_mask_t depressedMods, xkb_mod_mask_t latchedMods,
                                          xkb_mod_mask_t lockedMods, xkb_layout_index_t depressedLayout,
                                          xkb_layout_index_t latchedLayout, xkb_layout_index_t lockedLayout)
{
    if (!state || !library().updateMask)
        return xkb_state_component(0);
    return library().updateMask(state, depressedMods, latchedMods, lockedMods, depressedLayout, latchedLayout,
                                lockedLayout);
}

// No keymap, no keys to visit.
void xkb_keymap_key_for_each(xkb_keymap* keymap, xkb_keymap_key_iter_t visit, void* data)
{
    if (keymap && library().keyForEach)
        library().keyForEach(keymap, visit, data);
}

// Until the compositor names a layout, a key's first.
int xkb_keymap_key_get_syms_by_level(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout,
                                     xkb_level_index_t level, const xkb_keysym_t** syms)
{
    if (!keymap || !library().symsByLevel) {
        *syms = nullptr;
        return 0;
    }
    return library().symsByLevel(keymap, key, layout == XKB_LAYOUT_INVALID ? 0 : layout, level, syms);
}
}
