// SDL key codes to the virtual-key codes the game's key handling and hotkeys use.
#pragma once

#include <cstdint>

namespace Platform {

// The virtual key of an SDL key code (layout-dependent) or, for keys without an ASCII code, of
// its scan code (the key's place on a US keyboard). 0 when the key has none.
int VirtualKeyFromSdl(int32_t keycode, int scancode);
// Keys Windows marks as extended in bit 24 of lParam.
bool IsExtendedSdlKey(int scancode);

}  // namespace Platform
