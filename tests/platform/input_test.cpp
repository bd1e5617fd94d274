/*
 * Checks how TranslateInputEvent turns one platform-neutral InputEvent into the Win32 messages a
 * window procedure expects. Small builders fill in an event, the translation returns a list of
 * messages, and the tests compare message numbers, wParam and lParam. The order within the list
 * matters as well, since one event can give two messages, or none.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window.h"

using namespace Platform;
using Kind = InputEvent::Kind;

namespace {

InputEvent Key(Kind kind, int vk, unsigned modifiers = 0, bool repeat = false) {
    InputEvent e;
    e.kind = kind;
    e.virtualKey = vk;
    e.modifiers = modifiers;
    e.repeat = repeat;
    return e;
}

// The mask of buttons held is separate from the index of the button that changed: index 0 is left,
// 1 right and 2 middle. A release can therefore have an empty mask and still name its button.
InputEvent Mouse(Kind kind, int x, int y, unsigned buttons, int button = 0, int clicks = 1) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    e.button = button;
    e.clicks = clicks;
    return e;
}

// Reduces a list to its message numbers, so that one comparison checks both count and order.
std::vector<uint32_t> Kinds(const std::vector<Message>& ms) {
    std::vector<uint32_t> out;
    for (const auto& m : ms) out.push_back(m.message);
    return out;
}

}  // namespace

TEST(InputTranslation, KeysUseVirtualCodesAndTheAltBit) {
    struct Case {
        InputEvent event;
        uint32_t message;
        bool altBit;
        bool upBits;
    };
    // Alt makes a key a system key, and F10 is one without Alt, so its Alt bit stays clear.
    // Releasing Alt is still WM_SYSKEYUP, but with the bit clear because Alt is no longer held.
    const Case cases[] = {
        {Key(Kind::KeyDown, 'G'), WM_KEYDOWN, false, false},
        {Key(Kind::KeyDown, 'G', kModCtrl), WM_KEYDOWN, false, false},
        {Key(Kind::KeyDown, VK_MENU, kModAlt), WM_SYSKEYDOWN, true, false},
        {Key(Kind::KeyDown, VK_MENU), WM_SYSKEYDOWN, true, false},  // Alt counts as held when pressed
        {Key(Kind::KeyDown, VK_RETURN, kModAlt), WM_SYSKEYDOWN, true, false},
        {Key(Kind::KeyDown, VK_F10), WM_SYSKEYDOWN, false, false},
        {Key(Kind::KeyUp, 'G'), WM_KEYUP, false, true},
        {Key(Kind::KeyUp, 'G', kModAlt), WM_SYSKEYUP, true, true},
        {Key(Kind::KeyUp, VK_MENU), WM_SYSKEYUP, false, true},
    };
    for (const Case& c : cases) {
        const auto ms = TranslateInputEvent(c.event);
        ASSERT_FALSE(ms.empty());
        EXPECT_EQ(ms[0].message, c.message) << c.event.virtualKey;
        EXPECT_EQ(ms[0].wParam, uintptr_t(c.event.virtualKey));
        EXPECT_EQ((ms[0].lParam & KF_ALTDOWN_BIT) != 0, c.altBit) << c.event.virtualKey;
        EXPECT_EQ((ms[0].lParam & KF_UP_BIT) != 0, c.upBits);
        // The low word is the repeat count. It stays 1, and auto-repeat shows only in
        // KF_REPEAT_BIT, checked below.
        EXPECT_EQ(ms[0].lParam & 0xFFFF, 1);
    }
    EXPECT_NE(TranslateInputEvent(Key(Kind::KeyDown, 'A', 0, true))[0].lParam & KF_REPEAT_BIT, 0);
    EXPECT_EQ(TranslateInputEvent(Key(Kind::KeyDown, 'A'))[0].lParam & KF_REPEAT_BIT, 0);
}

TEST(InputTranslation, ControlKeysTypeTheirCharacter) {
    struct Case {
        int vk;
        unsigned modifiers;
        int character;  // 0: no WM_CHAR
    };
    // Backspace, Tab, Return and Escape carry their WM_CHAR along with the key press, unless Alt
    // or Ctrl is held as in the fifth and sixth rows. 'A' and space give the key message alone,
    // since printable characters come from Text events and would otherwise be typed twice.
    const Case cases[] = {{VK_BACK, 0, 8},     {VK_TAB, 0, 9},           {VK_RETURN, 0, 13}, {VK_ESCAPE, 0, 27},
                          {VK_RETURN, kModAlt, 0}, {VK_ESCAPE, kModCtrl, 0}, {'A', 0, 0},     {VK_SPACE, 0, 0}};
    for (const Case& c : cases) {
        const auto ms = TranslateInputEvent(Key(Kind::KeyDown, c.vk, c.modifiers));
        if (c.character == 0) {
            EXPECT_EQ(ms.size(), 1u) << c.vk;
        } else {
            ASSERT_EQ(ms.size(), 2u) << c.vk;
            EXPECT_EQ(ms[1].message, WM_CHAR);
            EXPECT_EQ(ms[1].wParam, uintptr_t(c.character));
        }
    }
}

TEST(InputTranslation, TextBecomesCodePage1250Characters) {
    InputEvent e;
    e.kind = Kind::Text;
    // The input is UTF-8, so one character may take several bytes: C5 A1 is š and must come out as
    // the single byte 9A, and E2 82 AC is € and becomes 80.
    e.text = "a \xC5\xA1\xC4\xBE\xE2\x82\xAC\xE4\xB8\xAD";  // a, space, š, ľ, €, a CJK ideograph
    const auto ms = TranslateInputEvent(e);
    std::vector<uintptr_t> chars;
    for (const auto& m : ms) {
        EXPECT_EQ(m.message, WM_CHAR);
        chars.push_back(m.wParam);
    }
    // The ideograph has no code page 1250 byte and is dropped.
    EXPECT_EQ(chars, (std::vector<uintptr_t>{'a', ' ', 0x9A, 0xBE, 0x80}));
    // With Alt held the same text gives no messages at all.
    e.modifiers = kModAlt;
    EXPECT_TRUE(TranslateInputEvent(e).empty());
}

TEST(InputTranslation, MouseMessagesCarryPositionAndFlags) {
    // The far corner of the 800 by 600 logical area.
    auto ms = TranslateInputEvent(Mouse(Kind::MouseMove, 799, 599, kButtonLeft | kButtonMiddle));
    // WM_SETCURSOR comes ahead of the move, as Windows sends it, with the hit-test code in the low
    // word of lParam.
    ASSERT_EQ(Kinds(ms), (std::vector<uint32_t>{WM_SETCURSOR, WM_MOUSEMOVE}));
    EXPECT_EQ(LowWord(uintptr_t(ms[0].lParam)), HTCLIENT);
    EXPECT_EQ(ms[1].wParam, MK_LBUTTON | MK_MBUTTON);
    EXPECT_EQ(LParamX(ms[1].lParam), 799);
    EXPECT_EQ(LParamY(ms[1].lParam), 599);

    // Outside the client area (captured): negative coordinates survive as signed words.
    ms = TranslateInputEvent(Mouse(Kind::MouseMove, -5, -7, 0));
    EXPECT_EQ(LParamX(ms[1].lParam), -5);
    EXPECT_EQ(LParamY(ms[1].lParam), -7);

    // Keyboard modifiers are merged into the same wParam flags as the held buttons.
    InputEvent shifted = Mouse(Kind::MouseDown, 1, 2, kButtonRight, 1);
    shifted.modifiers = kModShift | kModCtrl;
    ms = TranslateInputEvent(shifted);
    EXPECT_EQ(ms.back().message, WM_RBUTTONDOWN);
    EXPECT_EQ(ms.back().wParam, MK_RBUTTON | MK_SHIFT | MK_CONTROL);
}

TEST(InputTranslation, SecondPressOfADoubleClickIsADoubleClickMessage) {
    struct Case {
        int button;
        int clicks;
        uint32_t message;
    };
    // Even click counts give the double-click message and odd ones a plain press, so four quick
    // clicks read as down, double, down, double.
    const Case cases[] = {{0, 1, WM_LBUTTONDOWN},   {0, 2, WM_LBUTTONDBLCLK}, {0, 3, WM_LBUTTONDOWN},
                          {0, 4, WM_LBUTTONDBLCLK}, {1, 2, WM_RBUTTONDBLCLK}, {2, 2, WM_MBUTTONDBLCLK},
                          {2, 1, WM_MBUTTONDOWN}};
    for (const Case& c : cases)
        EXPECT_EQ(TranslateInputEvent(Mouse(Kind::MouseDown, 0, 0, 1u << c.button, c.button, c.clicks)).back().message,
                  c.message)
            << c.button << " " << c.clicks;
    EXPECT_EQ(Kinds(TranslateInputEvent(Mouse(Kind::MouseUp, 0, 0, 0, 2))), (std::vector<uint32_t>{WM_MBUTTONUP}));
    // A button index with no Win32 counterpart here is dropped without a message.
    EXPECT_TRUE(TranslateInputEvent(Mouse(Kind::MouseDown, 0, 0, 0, 5)).empty());
}

TEST(InputTranslation, WheelStepsAre120InTheHighWord) {
    InputEvent e = Mouse(Kind::Wheel, 10, 20, 0);
    e.wheelSteps = -2;
    auto ms = TranslateInputEvent(e);
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_EQ(ms[0].message, WM_MOUSEWHEEL);
    // The high word is signed: two steps back are -2 * 120 = -240, stored as 0xFF10, which would
    // read as 65296 without the cast.
    EXPECT_EQ(int16_t(HighWord(ms[0].wParam)), -240);
    e.wheelSteps = 1;
    EXPECT_EQ(int16_t(HighWord(TranslateInputEvent(e)[0].wParam)), 120);
}

TEST(InputTranslation, WindowEvents) {
    // Every event gets the same odd coordinates, which shows which kinds use them: Moved passes on
    // -20, while Resized ignores 300 and reports the logical size.
    auto one = [](Kind kind) {
        InputEvent e;
        e.kind = kind;
        e.x = 300;
        e.y = -20;
        return TranslateInputEvent(e);
    };
    auto gained = one(Kind::FocusGained);
    // On gaining focus the application message comes first and the window message second; on
    // losing it the order is reversed.
    EXPECT_EQ(Kinds(gained), (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_ACTIVATE}));
    EXPECT_EQ(gained[0].wParam, 1u);
    EXPECT_EQ(gained[1].wParam, WA_ACTIVE);
    auto lost = one(Kind::FocusLost);
    EXPECT_EQ(Kinds(lost), (std::vector<uint32_t>{WM_ACTIVATE, WM_ACTIVATEAPP}));
    EXPECT_EQ(lost[0].wParam, WA_INACTIVE);
    EXPECT_EQ(lost[1].wParam, 0u);
    auto minimized = one(Kind::Minimized);
    EXPECT_EQ(minimized.back().message, WM_SIZE);
    EXPECT_EQ(minimized.back().wParam, SIZE_MINIMIZED);
    // WM_ACTIVATE tells in the high word of wParam that the window is minimized, so it must not be
    // zero here.
    EXPECT_NE(HighWord(minimized.front().wParam), 0);
    auto resized = one(Kind::Resized);
    EXPECT_EQ(resized[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(LParamX(resized[0].lParam), 800);  // the logical size stays
    EXPECT_EQ(LParamY(resized[0].lParam), 600);
    auto moved = one(Kind::Moved);
    EXPECT_EQ(moved[0].message, WM_MOVE);
    EXPECT_EQ(LParamY(moved[0].lParam), -20);
    EXPECT_EQ(Kinds(one(Kind::Close)), (std::vector<uint32_t>{WM_CLOSE}));
}
