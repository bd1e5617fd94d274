// The game clock that animations and timed effects read.
#pragma once

#include <cstdint>

namespace Main {

// Application game time in ms (0 without the application object).
int32_t GameTime();

}  // namespace Main
