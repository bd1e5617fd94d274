/*
 * Turns one input event into the window messages that Windows would send for it, in their order.
 * Nothing is kept between calls and nothing is posted; the caller queues the returned list. Typed
 * characters come by two paths: printable ones from text events, and Backspace, Tab, Enter and
 * Escape from their key-down. Text events drop control characters, so no key types twice.
 */
#include "platform/input.h"

#include "platform/codepage.h"
#include "platform/window.h"

namespace Platform {

namespace {

intptr_t KeyLParam(const InputEvent& e, bool altBit, bool up) {
    // The low word is the repeat count, here 1 even for a held key, and the scan code fills bits
    // 16 to 23: scan code 0x1E alone gives 0x001E0001.
    intptr_t l = 1 | (intptr_t(e.scanCode & 0xFF) << 16);
    if (e.extended) l |= KF_EXTENDED_BIT;
    if (altBit) l |= KF_ALTDOWN_BIT;
    // The previous-state bit: set for repeats and always for a release.
    if (e.repeat || up) l |= KF_REPEAT_BIT;
    if (up) l |= KF_UP_BIT;
    return l;
}

// Keys that type a control character although no text arrives for them.
int ControlCharacter(int vk) {
    switch (vk) {
        case VK_BACK: return 8;
        case VK_TAB: return 9;
        case VK_RETURN: return 13;
        case VK_ESCAPE: return 27;
        default: return 0;
    }
}

// Decodes one code point; advances i. Broken sequences give U+FFFD.
char32_t NextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    // The lead byte tells how many bytes follow. 0x80 to 0xBF only continue a sequence and cannot
    // start one.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. E2 82
    // AC starts with 2, grows to 0x82 and ends as 0x20AC, the euro sign.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so the next call starts with it: C3 41
        // gives U+FFFD and then "A".
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

uintptr_t MouseKeyFlags(unsigned buttons, unsigned modifiers) {
    uintptr_t flags = 0;
    if (buttons & kButtonLeft) flags |= MK_LBUTTON;
    if (buttons & kButtonRight) flags |= MK_RBUTTON;
    if (buttons & kButtonMiddle) flags |= MK_MBUTTON;
    if (modifiers & kModShift) flags |= MK_SHIFT;
    if (modifiers & kModCtrl) flags |= MK_CONTROL;
    return flags;
}

std::vector<Message> TranslateInputEvent(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    std::vector<Message> out;
    const intptr_t pos = MakeLParam(e.x, e.y);
    // Size messages carry this fixed size and not the event's, so the procedure sees the same
    // client area however large the real window is.
    const intptr_t logicalSize = MakeLParam(kLogicalWidth, kLogicalHeight);
    switch (e.kind) {
        case Kind::KeyDown: {
            // Alt held (or pressed now) and F10 make system keys, as on Windows.
            const bool alt = (e.modifiers & kModAlt) != 0 || e.virtualKey == VK_MENU;
            // F10 alone is a system key but does not set the Alt bit in lParam.
            const bool sys = alt || e.virtualKey == VK_F10;
            out.push_back({sys ? WM_SYSKEYDOWN : WM_KEYDOWN, uintptr_t(e.virtualKey), KeyLParam(e, alt, false)});
            const int ch = ControlCharacter(e.virtualKey);
            // Enter gives WM_KEYDOWN and then WM_CHAR 13; with Alt or Ctrl held only the key
            // message is sent.
            if (ch && !alt && !(e.modifiers & kModCtrl))
                out.push_back({WM_CHAR, uintptr_t(ch), KeyLParam(e, false, false)});
            break;
        }
        case Kind::KeyUp: {
            const bool alt = (e.modifiers & kModAlt) != 0;
            // Releasing Alt itself is a system key even when the modifiers no longer contain Alt;
            // the Alt bit in lParam then stays clear.
            const bool sys = alt || e.virtualKey == VK_MENU || e.virtualKey == VK_F10;
            out.push_back({sys ? WM_SYSKEYUP : WM_KEYUP, uintptr_t(e.virtualKey), KeyLParam(e, alt, true)});
            break;
        }
        case Kind::Text: {
            // Alt with a letter is a system key on Windows, which types nothing.
            if (e.modifiers & kModAlt) break;
            for (size_t i = 0; i < e.text.size();) {
                const char32_t cp = NextCodePoint(e.text, i);
                if (cp < 0x20 || cp == 0x7F) continue;  // control keys come with their key-down
                const uint8_t byte = CodePointToCp1250(cp);
                if (byte == 0) continue;  // the code page lacks it: nothing is typed
                // A text event stands for no particular key, so lParam holds just a repeat count
                // of 1.
                out.push_back({WM_CHAR, byte, 1});
            }
            break;
        }
        case Kind::MouseMove:
            out.push_back({WM_SETCURSOR, 0, MakeLParam(int(HTCLIENT), int(WM_MOUSEMOVE))});
            // Must stay the last message of a move: HeadlessBackend::InjectEvent hands the last
            // one to the queue for merging.
            out.push_back({WM_MOUSEMOVE, MouseKeyFlags(e.buttons, e.modifiers), pos});
            break;
        case Kind::MouseDown:
        case Kind::MouseUp: {
            static constexpr uint32_t kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
            static constexpr uint32_t kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
            static constexpr uint32_t kDouble[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
            // The button indexes the tables above: 0 left, 1 right, 2 middle. Others give no
            // message.
            if (e.button < 0 || e.button > 2) break;
            const uintptr_t flags = MouseKeyFlags(e.buttons, e.modifiers);
            if (e.kind == Kind::MouseUp) {
                out.push_back({kUp[e.button], flags, pos});
            } else {
                out.push_back({WM_SETCURSOR, 0, MakeLParam(int(HTCLIENT), int(kDown[e.button]))});
                // Every second press of a series is the double click; the third starts anew.
                const bool dbl = e.clicks >= 2 && e.clicks % 2 == 0;
                // The double click replaces the plain press: clicks 1, 2, 3, 4 give down, double,
                // down, double. WM_SETCURSOR names the plain press in each case.
                out.push_back({dbl ? kDouble[e.button] : kDown[e.button], flags, pos});
            }
            break;
        }
        case Kind::Wheel: {
            if (e.wheelSteps == 0) break;
            const uintptr_t flags = MouseKeyFlags(e.buttons, e.modifiers);
            // The signed distance goes into the high word as 16 bits. One step back is -120, or
            // 0xFF88; going through uint16_t keeps the sign from spreading into higher bits.
            const uint16_t delta = uint16_t(int16_t(e.wheelSteps * WHEEL_DELTA));
            out.push_back({WM_MOUSEWHEEL, (uintptr_t(delta) << 16) | flags, pos});
            break;
        }
        case Kind::FocusGained:
            // The application message comes first on gaining the focus and last on losing it.
            out.push_back({WM_ACTIVATEAPP, 1, 0});
            out.push_back({WM_ACTIVATE, WA_ACTIVE, 0});
            break;
        case Kind::FocusLost:
            out.push_back({WM_ACTIVATE, WA_INACTIVE, 0});
            out.push_back({WM_ACTIVATEAPP, 0, 0});
            break;
        case Kind::Minimized:
            // The 1 in the high word tells the procedure that the window is minimized, not merely
            // inactive.
            out.push_back({WM_ACTIVATE, WA_INACTIVE | (uintptr_t(1) << 16), 0});
            out.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
            break;
        case Kind::Maximized:
            out.push_back({WM_SIZE, SIZE_MAXIMIZED, logicalSize});
            break;
        case Kind::Restored:
        case Kind::Resized:
            out.push_back({WM_SIZE, SIZE_RESTORED, logicalSize});
            break;
        case Kind::Moved:
            out.push_back({WM_MOVE, 0, pos});
            break;
        case Kind::Close:
            out.push_back({WM_CLOSE, 0, 0});
            break;
    }
    return out;
}

}  // namespace Platform
