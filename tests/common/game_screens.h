// The screens a test's game opens, as the program hands them to the game it makes.
#pragma once

#include <memory>

#include "screens/game_screen_windows.h"

namespace TestSupport {

inline std::unique_ptr<Main::TGameScreens> GameScreens() { return Main::MakeGameScreenWindows(); }

}  // namespace TestSupport
