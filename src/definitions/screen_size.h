// The game's screen: every window, the map view and the display mode are laid out on it.
#pragma once

namespace GameData {
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
}  // namespace GameData

namespace Main {
using GameData::kScreenHeight;
using GameData::kScreenWidth;
}  // namespace Main
