// Input events as the back ends see them, described without any SDL type, and their translation
// into the window messages the game reads. The translation is a pure function, so every rule of
// it (virtual keys, the Alt bit, characters in code page 1250, double clicks, the wheel,
// activation) is testable without a window.
#pragma once

#include <string>
#include <vector>

#include "platform/messages.h"

namespace Platform {

// Modifier keys held while the event happened.
constexpr unsigned kModShift = 0x1;
constexpr unsigned kModCtrl = 0x2;
constexpr unsigned kModAlt = 0x4;

// Mouse buttons held after the event.
constexpr unsigned kButtonLeft = 0x1;
constexpr unsigned kButtonRight = 0x2;
constexpr unsigned kButtonMiddle = 0x4;

struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        Text,         // typed text, UTF-8
        MouseMove,
        MouseDown,
        MouseUp,
        Wheel,
        FocusGained,
        FocusLost,
        Minimized,
        Maximized,
        Restored,
        Resized,
        Moved,        // x, y: the client area's new top-left on the desktop
        Close,
    };
    Kind kind = Kind::MouseMove;
    int virtualKey = 0;     // keys: the virtual-key code
    int scanCode = 0;       // keys: the hardware scan code (bits 16..23 of lParam)
    bool extended = false;  // keys: an extended key (right Ctrl, arrows of the arrow block, ...)
    bool repeat = false;    // keys: auto-repeat of a held key
    unsigned modifiers = 0; // kMod* held
    unsigned buttons = 0;   // kButton* held after the event
    int button = 0;         // MouseDown/Up: 0 left, 1 right, 2 middle
    int clicks = 1;         // MouseDown: 2 for the second press of a double click
    int x = 0, y = 0;       // mouse: logical client coordinates
    int wheelSteps = 0;     // Wheel: positive away from the player
    std::string text;       // Text (with kModAlt: typed while Alt was held, so no characters)
};

std::vector<Message> TranslateInputEvent(const InputEvent& event);

// The MK_ flags of a mouse message for the held buttons and modifiers.
uintptr_t MouseKeyFlags(unsigned buttons, unsigned modifiers);

}  // namespace Platform
