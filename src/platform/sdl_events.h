// SDL events to the back-end-neutral input events (platform/input.h). Only the SDL2 back end
// and its tests include this.
#pragma once

#include <SDL.h>

#include "platform/input.h"

namespace Platform {

// What the conversion keeps between events: the buttons held and the last pointer position
// (wheel events carry none of their own).
struct SdlInputState {
    unsigned buttons = 0;
    int x = 0, y = 0;
};

// False for events that mean nothing to the game.
bool InputEventFromSdl(const SDL_Event& event, SdlInputState& state, InputEvent& out);

}  // namespace Platform
