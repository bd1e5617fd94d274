/*
 * Turns one SDL event at a time into an InputEvent and returns false for what it does not
 * translate. Keys, text and window changes are filled in and returned at once, while pointer
 * events break out of the switch to a shared tail that adds buttons, modifiers and position.
 * SdlInputState links the calls: motion and button events write it, and the wheel reads the
 * position they left. Its mapping is only read here, so the caller has to refresh it after a
 * resize.
 */
#include "platform/sdl_events.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl_keys.h"
#include "platform/window.h"

namespace Platform {

namespace {

// The KMOD masks cover both the left and the right key, so either side sets the flag. Caps Lock,
// Num Lock and the GUI keys are dropped.
unsigned Modifiers(uint16_t mod) {
    unsigned m = 0;
    if (mod & KMOD_SHIFT) m |= kModShift;
    if (mod & KMOD_CTRL) m |= kModCtrl;
    if (mod & KMOD_ALT) m |= kModAlt;
    return m;
}

// SDL numbers the middle button 2 and the right one 3, so subtracting one would swap them. Side
// buttons give -1, which must be rejected before it is used as a shift count.
int ButtonIndex(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

LogicalMapping ComputeLogicalMapping(int windowWidth, int windowHeight) {
    LogicalMapping m;
    // An empty window keeps scale 1 and no offset, so WindowToLogical still has a nonzero divisor.
    if (windowWidth <= 0 || windowHeight <= 0) return m;
    // The smaller ratio wins, so the whole frame fits. At 1920x1080 the ratios are 2.4 and 1.8:
    // the frame becomes 1440x1080 and offsetX is (1920 - 1440) / 2 = 240.
    m.scale = std::min(double(windowWidth) / kLogicalWidth, double(windowHeight) / kLogicalHeight);
    m.offsetX = int((windowWidth - std::lround(kLogicalWidth * m.scale)) / 2);
    m.offsetY = int((windowHeight - std::lround(kLogicalHeight * m.scale)) / 2);
    return m;
}

// Rounds down rather than towards zero, so a point just left of the frame stays outside it: with
// offset 240 and scale 1.8, wx 239 gives -1, not 0. Nothing is clamped, so points over the bars
// come out negative or past the frame's size.
void WindowToLogical(const LogicalMapping& m, int wx, int wy, int& x, int& y) {
    x = int(std::floor((wx - m.offsetX) / m.scale));
    y = int(std::floor((wy - m.offsetY) / m.scale));
}

void LogicalToWindow(const LogicalMapping& m, int x, int y, int& wx, int& wy) {
    // The middle of the logical pixel, so that the way back lands on it again.
    wx = m.offsetX + int(std::floor((x + 0.5) * m.scale));
    wy = m.offsetY + int(std::floor((y + 0.5) * m.scale));
}

bool InputEventFromSdl(const SDL_Event& e, SdlInputState& state, InputEvent& out) {
    using Kind = InputEvent::Kind;
    out = InputEvent{};
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int vk = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
            if (vk == 0) return false;
            out.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
            out.virtualKey = vk;
            out.extended = IsExtendedSdlKey(e.key.keysym.scancode);
            out.repeat = e.key.repeat != 0;
            out.modifiers = Modifiers(e.key.keysym.mod);
            return true;
        }
        case SDL_TEXTINPUT:
            out.kind = Kind::Text;
            out.text = e.text.text;
            // Left Alt makes a system key, not a character; AltGr types national letters.
            if (SDL_GetModState() & KMOD_LALT) out.modifiers = kModAlt;
            return !out.text.empty();
        case SDL_MOUSEMOTION:
            out.kind = Kind::MouseMove;
            WindowToLogical(state.mapping, e.motion.x, e.motion.y, state.x, state.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int index = ButtonIndex(e.button.button);
            if (index < 0) return false;
            // Left is 1, right 2, middle 4. The mask changes before the shared tail copies it, so
            // a press includes its own button and a release no longer does: pressing right with
            // left held reports 3, then releasing left reports 2.
            const unsigned bit = 1u << index;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                out.kind = Kind::MouseDown;
                state.buttons |= bit;
            } else {
                out.kind = Kind::MouseUp;
                state.buttons &= ~bit;
            }
            out.button = index;
            out.clicks = e.button.clicks;
            WindowToLogical(state.mapping, e.button.x, e.button.y, state.x, state.y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int steps = e.wheel.y;
            // A flipped wheel reports its steps with the opposite sign, so -1 becomes 1 here.
            // Purely sideways scrolling has y 0 and is dropped below.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (steps == 0) return false;
            out.kind = Kind::Wheel;
            out.wheelSteps = steps;
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = Kind::FocusGained; return true;
                case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = Kind::FocusLost; return true;
                case SDL_WINDOWEVENT_MINIMIZED: out.kind = Kind::Minimized; return true;
                case SDL_WINDOWEVENT_MAXIMIZED: out.kind = Kind::Maximized; return true;
                case SDL_WINDOWEVENT_RESTORED: out.kind = Kind::Restored; return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED: out.kind = Kind::Resized; return true;
                case SDL_WINDOWEVENT_MOVED:
                    out.kind = Kind::Moved;
                    // This is the window's position on the screen, not a logical pointer position,
                    // so it bypasses the mapping and leaves state.x and state.y alone.
                    out.x = e.window.data1;
                    out.y = e.window.data2;
                    return true;
                case SDL_WINDOWEVENT_CLOSE: out.kind = Kind::Close; return true;
                default: return false;
            }
        case SDL_QUIT:
            // The window's own close comes as a window event; this is a request from outside.
            out.kind = Kind::Close;
            return true;
        default:
            return false;
    }
    // Mouse events: buttons and modifiers as they stand now, the position of this event (or
    // the last one for the wheel).
    out.buttons = state.buttons;
    out.modifiers = Modifiers(uint16_t(SDL_GetModState()));
    out.x = state.x;
    out.y = state.y;
    return true;
}

}  // namespace Platform
