/*
 * Reads the application object's time afresh on each call, keeping no copy.
 */
#include "services/game_clock.h"

#include "engine/dx_application.h"

namespace Main {

int32_t GameTime() { return DXApp::Application ? DXApp::Application->GameTime : 0; }

}  // namespace Main
