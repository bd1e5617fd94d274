// The definitions' fonts and interface sprites by ID and position, for the widgets and the map's
// drawing alike.
#pragma once

#include <cstdint>

namespace Gfx {
class TFont;
class TSprite;
}  // namespace Gfx

namespace Main {

// The font with this ID among the nine the game definitions hold; null without definitions.
Gfx::TFont* GlobalFont(int32_t id);
// An entry of the definitions' interface sprite table; null without definitions or outside it.
Gfx::TSprite* InterfaceSprite(int position);

}  // namespace Main
