// The front end that the game meets: the main menu, the loading screen and the credits.
#pragma once

#include "session/front_end.h"

namespace Main {

// Reaches the main menu and the loading screen through their globals, so it follows them as the
// interface is made and freed.
TFrontEnd& MenuFrontEnd();

}  // namespace Main
