// SDL events to the back-end-neutral input events (platform/input.h). Only the SDL2 back end
// and its tests include this.
#pragma once

#include <SDL.h>

#include "platform/input.h"

namespace Platform {

// How the 800x600 frame sits in the window: scaled by one factor, centred with black bars.
struct LogicalMapping {
    double scale = 1.0;
    int offsetX = 0, offsetY = 0;
};
LogicalMapping ComputeLogicalMapping(int windowWidth, int windowHeight);
void WindowToLogical(const LogicalMapping& mapping, int wx, int wy, int& x, int& y);
void LogicalToWindow(const LogicalMapping& mapping, int x, int y, int& wx, int& wy);

// What the conversion keeps between events: the buttons held, the last pointer position in
// logical coordinates (wheel events carry none of their own) and the window's mapping.
struct SdlInputState {
    unsigned buttons = 0;
    int x = 0, y = 0;
    LogicalMapping mapping;
};

// False for events that mean nothing to the game.
bool InputEventFromSdl(const SDL_Event& event, SdlInputState& state, InputEvent& out);

}  // namespace Platform
