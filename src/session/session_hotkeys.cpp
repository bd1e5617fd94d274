/*
 * Reads a key binding from the running game, else from a default table built on first use; a bad
 * index gives an empty one.
 */
#include "session/session_hotkeys.h"

#include "session/game.h"

namespace Main {

const THotKey& SessionHotKey(int index) {
    static const THotKey none{};
    if (index < 0 || index >= kHotKeyCount) return none;
    if (Game) return Game->HotKeys[index];
    static const struct Defaults {
        Defaults() { InitHotKeys(table); }
        THotKey table[kHotKeyCount];
    } defaults;
    return defaults.table[index];
}

}  // namespace Main
