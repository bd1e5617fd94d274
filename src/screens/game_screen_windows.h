// The game's screens as windows of the window system: the fight screen, the city screen, the unit
// detail window, the army transfer and the bestiary.
#pragma once

#include <memory>

#include "session/game_screens.h"

namespace Main {

std::unique_ptr<TGameScreens> MakeGameScreenWindows();

}  // namespace Main
