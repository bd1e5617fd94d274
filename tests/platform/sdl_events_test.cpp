// The SDL2 back end's event conversion and its dummy-driver window.
#include "platform/sdl_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/sdl_keys.h"
#include "platform/window.h"

using namespace Platform;

// Each row gives SDL's two views of one key press, the keycode, which follows the keyboard layout,
// and the scancode, which names the physical place, together with the one virtual key expected
// from the pair.
TEST(SdlKeys, VirtualKeysByLayoutAndByPlace) {
    struct Case {
        int32_t keycode;
        int scancode;
        int vk;
    };
    // Left and right modifiers fold into one code, such as SDLK_RALT into VK_MENU, and both Enter
    // keys become VK_RETURN, but keypad 5 stays apart from the 5 of the top row.
    const Case cases[] = {
        {SDLK_g, SDL_SCANCODE_G, 'G'},
        {SDLK_z, SDL_SCANCODE_Y, 'Z'},  // a QWERTZ layout: the letter counts, not the place
        {SDLK_5, SDL_SCANCODE_5, '5'},
        {0x13E /* ľ */, SDL_SCANCODE_2, '2'},  // a national letter: by its place
        {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
        {SDLK_RALT, SDL_SCANCODE_RALT, VK_MENU},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_SHIFT},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL},
        {SDLK_F10, SDL_SCANCODE_F10, VK_F10},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK_NEXT},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.keycode, c.scancode), c.vk) << c.keycode;
    // Both control keys share VK_CONTROL, so the extended flag is what still tells the right one
    // from the left.
    EXPECT_TRUE(IsExtendedSdlKey(SDL_SCANCODE_RCTRL));
    EXPECT_FALSE(IsExtendedSdlKey(SDL_SCANCODE_LCTRL));
}

// One SdlInputState runs through the whole sequence, so the order of the steps matters: the wheel
// event relies on the position and held button that the press before it left behind.
TEST(SdlEvents, KeyButtonWheelAndWindowEvents) {
    SdlInputState state;
    InputEvent out;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    // SDL counts auto-repeat in an integer; any non-zero count is expected as the bool repeat.
    e.key.repeat = 1;
    ASSERT_TRUE(InputEventFromSdl(e, state, out));
    EXPECT_EQ(out.kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(out.virtualKey, VK_RETURN);
    EXPECT_EQ(out.modifiers, kModAlt);
    EXPECT_TRUE(out.repeat);

    // SDL_Event is a union, so it is cleared before each new type; otherwise bytes of the key
    // event would be read as button fields.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.clicks = 2;
    e.button.x = 400;
    e.button.y = 300;
    ASSERT_TRUE(InputEventFromSdl(e, state, out));
    EXPECT_EQ(out.kind, InputEvent::Kind::MouseDown);
    // SDL numbers the right button 3, the converted event 1. This index names the button that
    // changed, while the buttons mask below holds those that are down.
    EXPECT_EQ(out.button, 1);
    EXPECT_EQ(out.clicks, 2);
    EXPECT_EQ(out.buttons, kButtonRight);

    // The wheel has no position of its own: the last one is used.
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    // A flipped wheel reports its steps with the opposite sign, so y = 1 has to come out as -1.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_TRUE(InputEventFromSdl(e, state, out));
    EXPECT_EQ(out.wheelSteps, -1);
    EXPECT_EQ(out.x, 400);
    EXPECT_EQ(out.buttons, kButtonRight);

    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    ASSERT_TRUE(InputEventFromSdl(e, state, out));
    // The release takes the right button's bit out of the mask kept in the state, which the wheel
    // event above still saw set.
    EXPECT_EQ(out.buttons, 0u);

    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MOVED;
    // For a moved window SDL carries the new x in data1 and the new y in data2.
    e.window.data1 = 50;
    e.window.data2 = 60;
    ASSERT_TRUE(InputEventFromSdl(e, state, out));
    EXPECT_EQ(out.kind, InputEvent::Kind::Moved);
    EXPECT_EQ(out.x, 50);
    EXPECT_EQ(out.y, 60);

    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_X1;
    // The extra side button has no counterpart here. The false return tells the caller to drop the
    // event, so out is not looked at afterwards.
    EXPECT_FALSE(InputEventFromSdl(e, state, out));
}

TEST(SdlBackend, DummyDriverWindowPresentsAndDestroys) {
    // Runs under SDL_VIDEODRIVER=dummy (set by the test environment).
    SelectBackend(BackendKind::Sdl);
    Backend& b = CurrentBackend();
    int destroyed = 0;
    // Create returns false where SDL finds no usable video driver, and the test is then skipped
    // rather than failed. The handler counts WM_DESTROY for the check at the end.
    if (!b.GetWindow().Create("Thornvale", [&](uint32_t m, uintptr_t, intptr_t) -> intptr_t {
            if (m == WM_DESTROY) ++destroyed;
            return 0;
        }))
        GTEST_SKIP() << "no SDL video driver";
    Window& w = b.GetWindow();
    w.SetWindowedBounds(10, 20, 800, 600);
    w.Show(ShowCommand::Normal);
    std::vector<uint16_t> frame(800 * 600, 0x07E0);
    // The pitch is in bytes: 800 pixels of two bytes make 1600.
    w.Present(frame.data(), 1600, 800, 600, true);
    // The last argument picks 565 or 555, so the same words are now read as 555. The call counts
    // as a second frame although the buffer is unchanged.
    w.Present(frame.data(), 1600, 800, 600, false);
    EXPECT_EQ(w.PresentedFrames(), 2u);
    EXPECT_EQ(w.GetClientRect().Width(), 800);
    b.PostMessage(WM_USER + 3);
    Message m;
    // Creating, moving and showing the window can queue messages of their own, so the loop takes
    // messages until the posted one arrives. A quit makes GetMessage return false and ends the
    // test instead of looping on.
    ASSERT_TRUE(b.GetMessage(m));
    while (m.message != WM_USER + 3u) ASSERT_TRUE(b.GetMessage(m));
    w.Destroy();
    // WM_DESTROY has to reach the handler before Destroy returns, and exactly once.
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(w.Exists());
    // The chosen back end is shared by the whole process, so later tests get the headless one
    // back.
    SelectBackend(BackendKind::Headless);
}

// The 800 by 600 frame is scaled by the smaller of the two window ratios and centred, and the rest
// of the window becomes bars.
TEST(SdlEvents, WindowCoordinatesMapToTheLogicalFrame) {
    struct Case {
        int windowW, windowH;
        double scale;
        int offsetX, offsetY;
    };
    // For 1280 by 1024 the ratios are 1.6 and about 1.71. The smaller one gives a picture 960
    // high, which leaves (1024 - 960) / 2 = 32 above it. For 1920 by 1080 the height decides: 1.8
    // makes the picture 1440 wide, with 240 on each side.
    const Case cases[] = {
        {800, 600, 1.0, 0, 0},
        {1000, 750, 1.25, 0, 0},
        {1280, 1024, 1.6, 0, 32},     // bars above and below
        {1920, 1080, 1.8, 240, 0},    // bars left and right
        {400, 300, 0.5, 0, 0},
    };
    for (const Case& c : cases) {
        const LogicalMapping m = ComputeLogicalMapping(c.windowW, c.windowH);
        EXPECT_DOUBLE_EQ(m.scale, c.scale) << c.windowW;
        EXPECT_EQ(m.offsetX, c.offsetX) << c.windowW;
        EXPECT_EQ(m.offsetY, c.offsetY) << c.windowW;
        // Every corner and a middle point come back to themselves (a shrunk frame has fewer
        // window pixels than logical ones, so only from scale 1 up).
        if (c.scale < 1) continue;
        // The rounding of the two directions has to agree. At scale 1.25 logical 123 lies at
        // 153.75; window pixel 154 leads back to 123, but 153 would give 122.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{799, 599}, std::pair{123, 456}}) {
            int wx, wy, lx, ly;
            LogicalToWindow(m, x, y, wx, wy);
            WindowToLogical(m, wx, wy, lx, ly);
            EXPECT_EQ(lx, x) << c.windowW;
            EXPECT_EQ(ly, y) << c.windowW;
        }
    }
    // A point on a bar is outside the frame.
    int x, y;
    // (5 - 32) / 1.6 is -16.875, and the expected -17 rules out cutting towards zero, which would
    // give -16. The result is not clamped to the frame, so callers can recognise a point on a bar.
    WindowToLogical(ComputeLogicalMapping(1280, 1024), 10, 5, x, y);
    EXPECT_EQ(y, -17);

    SdlInputState state;
    // The converter takes the mapping from the state, so it has to be set before the event is
    // converted. With scale 1.25, 154 becomes 123.2, thus 123, and 570 becomes exactly 456.
    state.mapping = ComputeLogicalMapping(1000, 750);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 154;
    e.motion.y = 570;
    InputEvent out;
    ASSERT_TRUE(InputEventFromSdl(e, state, out));
    EXPECT_EQ(out.x, 123);
    EXPECT_EQ(out.y, 456);
}

// The window shows the frame it was handed, in its framebuffer (the dummy driver has no graphics
// processor): a frame like the last leaves the window alone, a changed one redraws only its
// changed rows, and an uncovered or resized window gets the whole frame again, scaled.
TEST(SdlBackend, TheWindowTakesOnlyTheRowsThatChanged) {
    SelectBackend(BackendKind::Sdl);
    Backend& b = CurrentBackend();
    if (!b.GetWindow().Create("Thornvale", [](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; }))
        GTEST_SKIP() << "no SDL video driver";
    Window& w = b.GetWindow();
    w.SetWindowedBounds(10, 20, 800, 600);
    w.Show(ShowCommand::Normal);
    SDL_Window* handle = nullptr;
    // The test needs the raw SDL window to look into its framebuffer. Windows made earlier have
    // used up ids, so it searches for the first id that still names a window.
    for (uint32_t id = 1; id < 1000 && !handle; ++id) handle = SDL_GetWindowFromID(id);
    ASSERT_NE(handle, nullptr);

    std::vector<uint16_t> frame(800 * 600);
    // Neighbouring pixels get widely different values, so a shifted row or column shows up. The
    // product is shifted before the cast keeps its low 16 bits: pixel 1 becomes 0xF1BB.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t(i * 2654435761u >> 13);
    // What the window shows at a pixel, and what it should show for a 565 pixel.
    auto shown = [&](int x, int y) {
        // The surface is fetched anew on every call, because SDL replaces it when the window is
        // resized and a kept pointer would then be stale.
        SDL_Surface* s = SDL_GetWindowSurface(handle);
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch) + size_t(x) * 4, 4);
        return v;
    };
    auto colour = [&](uint16_t p) {
        // Each channel is widened to eight bits by repeating its top bits below it, so full
        // intensity stays full: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
        const uint32_t r = p >> 11, g = p >> 5 & 63, bl = p & 31;
        return SDL_MapRGB(SDL_GetWindowSurface(handle)->format, uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4),
                          uint8_t(bl << 3 | bl >> 2));
    };
    // Overwrites n pixels of one row directly in the framebuffer, without the window knowing.
    // Marks that survive a Present prove that it did not draw there.
    auto scribble = [&](int y, int x = 0, int n = 800) {
        SDL_Surface* s = SDL_GetWindowSurface(handle);
        std::memset(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch) + size_t(x) * 4, 0x5A, size_t(n) * 4);
    };
    // Queues an exposure event for this window, then peeks so that the back end takes it in.
    // Without the peek the event would still be waiting at the next Present.
    auto pumpExposed = [&] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        e.window.windowID = SDL_GetWindowID(handle);
        SDL_PushEvent(&e);
        Message m;
        b.PeekMessage(m, false);
    };
    pumpExposed();  // whatever showing the window left waiting
    // shown and scribble step four bytes per pixel, so any other surface depth has to stop the
    // test here.
    ASSERT_EQ(SDL_GetWindowSurface(handle)->format->BytesPerPixel, 4);
    w.Present(frame.data(), 1600, 800, 600, true);
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {123, 456}, {799, 599}})
        EXPECT_EQ(shown(x, y), colour(frame[size_t(y) * 800 + size_t(x)])) << x << "," << y;

    scribble(500);
    w.Present(frame.data(), 1600, 800, 600, true);
    EXPECT_NE(shown(7, 500), colour(frame[500 * 800 + 7])) << "a frame like the last is not drawn again";
    // Marks a single pixel between the two rows that are about to change, far to the right of both
    // changes.
    scribble(101, 700, 1);
    // Flipping all 16 bits guarantees a different pixel. The changes span columns 7 to 9 and rows
    // 100 to 102, so even if row 101 is redrawn with its neighbours, column 700 lies outside.
    frame[100 * 800 + 7] ^= 0xFFFF;
    frame[102 * 800 + 9] ^= 0xFFFF;
    w.Present(frame.data(), 1600, 800, 600, true);
    EXPECT_EQ(shown(7, 100), colour(frame[100 * 800 + 7]));
    EXPECT_EQ(shown(9, 102), colour(frame[102 * 800 + 9]));
    EXPECT_NE(shown(7, 500), colour(frame[500 * 800 + 7])) << "rows that did not change are left alone";
    EXPECT_NE(shown(700, 101), colour(frame[101 * 800 + 700])) << "and so are the columns beside a change";

    pumpExposed();
    // The frame equals the last one, so the exposure alone has to bring row 500 back.
    w.Present(frame.data(), 1600, 800, 600, true);
    EXPECT_EQ(shown(7, 500), colour(frame[500 * 800 + 7])) << "an uncovered window gets the whole frame";

    // Twice the size: each frame pixel fills two by two, also where only a band changed.
    w.SetWindowedBounds(10, 20, 1600, 1200);
    // The picture is unchanged here too; the new window size alone must cause a full redraw.
    w.Present(frame.data(), 1600, 800, 600, true);
    ASSERT_EQ(SDL_GetWindowSurface(handle)->w, 1600);
    // This pixel covers window columns 800 and 801 in rows 600 and 601, so the changed band has to
    // be scaled in both directions.
    frame[300 * 800 + 400] ^= 0xFFFF;
    w.Present(frame.data(), 1600, 800, 600, true);
    // Two opposite corners of each two by two block are read. Pixel (123, 456), for example, is
    // checked at (246, 912) and (247, 913).
    for (auto [x, y] : {std::pair{0, 0}, {123, 456}, {400, 300}, {799, 599}})
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 1}})
            EXPECT_EQ(shown(2 * x + dx, 2 * y + dy), colour(frame[size_t(y) * 800 + size_t(x)])) << x << "," << y;
    w.Destroy();
    SelectBackend(BackendKind::Headless);
}
