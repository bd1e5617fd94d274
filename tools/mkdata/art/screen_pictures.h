// The pictures of the city screen, the army-transfer screen, the creature encyclopedia and the
// unit detail window: their window pictures (cell frame, button, banner, icons, the transfer
// room, the merchants' rooms and the encyclopedia's pages) and their interface sprites (the
// shaded panel, the cell frames in the players' colours, the portrait frames and the detail
// panel). Null for every other ID.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sprite.h"

namespace MkData {

// Window-picture IDs of the merchants' rooms, by merchant slot (innkeeper, mage, battle master,
// herbalist, two houses).
constexpr int32_t kMerchantRoomPictures = 60;
constexpr int kMerchantRooms = 6;

std::unique_ptr<Gfx::TSprite> ScreenWindowPicture(int32_t id);
std::unique_ptr<Gfx::TSprite> ScreenInterfaceSprite(int32_t id, int position);

}  // namespace MkData
