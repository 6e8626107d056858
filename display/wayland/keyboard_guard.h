#pragma once

// SDL 2.26 (Debian 12's) crashes on Wayland when a keyboard's modifiers or keys come before its
// keymap, as they do from wlroots compositors once a virtual keyboard has gone. This file defines
// the three libxkbcommon calls SDL makes there, passing on all but those it would crash in; the
// dynamic linker binds SDL's calls to them because the program defines them. Call once before SDL
// starts its video: it looks up libxkbcommon's own functions, and it keeps the guard linked in.
void guardWaylandKeyboard();
