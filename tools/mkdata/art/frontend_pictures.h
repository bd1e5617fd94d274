// The front end's pictures in the window-picture list: the main menu's background, hover beam,
// glow and marker, its button plaque, the page panels, the scroll bars and sliders, the check
// boxes, and the credits' backgrounds. The sample window-picture table names the picture of
// position p with ID p + 1; the credits name theirs in "credits.txt".
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sprite.h"

namespace MkData {

// Whether the window-picture ID is one of the front end's, and its picture.
bool IsFrontEndPicture(int32_t id);
std::unique_ptr<Gfx::TSprite> FrontEndPicture(int32_t id);

}  // namespace MkData
