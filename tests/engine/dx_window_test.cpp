// Windows: dragging by the top strip, centring, default and cancel buttons, closing, and the
// modal loop on the application's nested loop.
#include <gtest/gtest.h>

#include "common/toolkit_harness.h"
#include "engine/dx_button.h"
#include "engine/dx_window.h"

using namespace DXWin;
using ToolkitTest::Count;
using ToolkitTest::Log;

namespace {

// Every test gets its window through here. The window joins the system's Windows list and no test
// deletes the pointer itself. With wfFreeOnClose the pointer dangles once the closed window has
// been processed.
TDXWindow* MakeWindow(ToolkitTest::Harness& h, const TRect& r, uint32_t flags = 0, int strip = 0) {
    auto* w = new TDXWindow(h.system.get(), flags, strip);
    w->SetBounds(r);
    return w;
}

// The threshold is 3 pixels on either axis, tested on each axis alone: (3,3) still clicks although
// its diagonal is longer than 4, while (4,0) and (0,-4) drag. Each case builds its own harness, so
// no moved window, capture or log carries over to the next.
TEST(WindowDrag, SmallMovesStillClickAndLargerOnesDragTheWindowExactly) {
    struct Case {
        int dx, dy;
    };
    const Case cases[] = {{3, 3}, {-3, 2}, {4, 0}, {0, -4}, {-10, 7}};
    for (const Case& c : cases) {
        ToolkitTest::Harness h;
        TDXWindow* w = MakeWindow(h, {100, 100, 300, 250}, wfDraggable, 20);
        auto* grip = new TDXControl(w, w, cfEnabled | cfVisible);
        // On screen the grip covers x 150 to 250 and y 102 to 118, so it lies inside the 20 pixel
        // strip. The press at (160,110) therefore hits a child control, and its Click shows
        // whether the gesture was taken as a click or as a drag.
        grip->SetBounds({50, 2, 150, 18});
        h.Watch(grip, "grip");
        w->Show();
        h.system->ProcessPending();

        h.MoveMouse(160, 110);
        h.Press(160, 110);
        h.MoveMouse(160 + c.dx, 110 + c.dy, Platform::MK_LBUTTON);
        const bool moved = w->X != 100 || w->Y != 100;
        const bool drags = std::abs(c.dx) > 3 || std::abs(c.dy) > 3;
        EXPECT_EQ(moved, drags) << c.dx << "," << c.dy;
        if (drags) {
            // The whole offset counts, including the first pixels that were still under the
            // threshold: a move by 4 puts X at 104, not at 101.
            EXPECT_EQ(w->X, 100 + c.dx);
            EXPECT_EQ(w->Y, 100 + c.dy);
            // From then on the window follows the pointer, also far outside its own rectangle.
            h.MoveMouse(700, 580, Platform::MK_LBUTTON);
            // The position is measured from the point of the press, not added up from step to
            // step: 100 + 700 - 160 gives 640 and 100 + 580 - 110 gives 570.
            EXPECT_EQ(w->X, 100 + 700 - 160);
            EXPECT_EQ(w->Y, 100 + 580 - 110);
        }
        // The pointer ends in a different place in the two branches, so the release uses the
        // position the system last recorded.
        h.Release(h.system->MouseX, h.system->MouseY);
        if (!drags) {
            EXPECT_EQ(Count(h.log, "grip.Click"), 1) << c.dx << "," << c.dy;
        }
        // Both outcomes must give the capture back, or the window would go on receiving the
        // pointer after the button is up.
        EXPECT_FALSE(w->HasCapture());
    }
}

TEST(WindowDrag, APointerPastTheEdgeMovesTheWindowBySmallSignedSteps) {
    ToolkitTest::Harness h;
    TDXWindow* w = MakeWindow(h, {100, 100, 300, 250}, wfDraggable, 20);
    w->Show();
    h.system->ProcessPending();
    h.MoveMouse(110, 110);
    h.Press(110, 110);
    h.MoveMouse(-12, -7, Platform::MK_LBUTTON);  // the captured pointer has left the game's window
    // The coordinates must stay signed all the way: -12 - 110 is -122, so X becomes -22. Read as
    // an unsigned 16-bit value, -12 would be 65524 and throw the window far to the right.
    EXPECT_EQ(w->X, 100 - 122);
    EXPECT_EQ(w->Y, 100 - 117);
    h.MoveMouse(20, 30, Platform::MK_LBUTTON);
    // Coming back into view loses nothing: 20 - 110 is -90 from the press point, so X is 10, and Y
    // is 20 in the same way.
    EXPECT_EQ(w->X, 100 - 90);
    EXPECT_EQ(w->Y, 100 - 80);
}

TEST(WindowDrag, APressBelowTheStripDoesNotDrag) {
    ToolkitTest::Harness h;
    TDXWindow* w = MakeWindow(h, {100, 100, 300, 250}, wfDraggable, 20);
    w->Show();
    h.system->ProcessPending();
    // This is 21 pixels below the window's top, just under the strip of 20. The move that follows
    // is 100 pixels on both axes, so only the place of the press can keep the window still.
    h.MoveMouse(150, 121);
    h.Press(150, 121);
    h.MoveMouse(250, 221, Platform::MK_LBUTTON);
    EXPECT_EQ(w->X, 100);
    EXPECT_EQ(w->Y, 100);
}

TEST(WindowShow, CentredWindowsGoToTheMiddleOfTheDisplay) {
    struct Case {
        int width, height, x, y;
    };
    // The expected corner is half of what is left of an 800 by 600 display: (800 - 568) / 2 = 116
    // and (600 - 456) / 2 = 72. Odd remainders round down, so a width of 301 gives 249 from 499.
    const Case cases[] = {{568, 456, 116, 72}, {800, 600, 0, 0}, {301, 201, 249, 199}};
    ToolkitTest::Harness h;
    for (const Case& c : cases) {
        TDXWindow* w = MakeWindow(h, {5, 5, 5 + c.width, 5 + c.height}, wfCentered);
        // The checks follow without ProcessPending, so Show itself has to centre the window, and
        // the activation is still only a request at this point.
        w->Show();
        EXPECT_EQ(w->X, c.x);
        EXPECT_EQ(w->Y, c.y);
        EXPECT_TRUE(w->Flags & wfActivateRequest);
    }
}

TEST(WindowShow, AWindowStartsEnabledHiddenAndWithoutFocus) {
    ToolkitTest::Harness h;
    TDXWindow* w = MakeWindow(h, {0, 0, 10, 10});
    EXPECT_TRUE(w->IsEnabled());
    EXPECT_FALSE(w->IsVisible());
    EXPECT_FALSE(w->IsActive());
    EXPECT_EQ(w->FocusedTabIndex, -1);
    EXPECT_EQ(w->GetWindowSystem(), h.system.get());
}

TEST(WindowModalResult, ZeroIsNoResult) {
    ToolkitTest::Harness h;
    TDXWindow* w = MakeWindow(h, {0, 0, 10, 10}, wfModal);
    // Zero is stored but must not raise CloseFlag, since a modal loop would otherwise end without
    // an answer.
    w->SetModalResult(0);
    EXPECT_EQ(w->ModalResult, 0);
    EXPECT_FALSE(w->CloseFlag);
    w->SetModalResult(7);
    EXPECT_EQ(w->ModalResult, 7);
    EXPECT_TRUE(w->CloseFlag);
}

TEST(WindowClose, AFreeOnCloseWindowIsDeletedByTheNextPendingPass) {
    ToolkitTest::Harness h;
    TDXWindow* w = MakeWindow(h, {0, 0, 10, 10}, wfFreeOnClose);
    w->Show();
    // Show only asks for activation; this pass makes the window the active one.
    h.system->ProcessPending();
    EXPECT_EQ(h.system->ActiveWindow, w);
    w->Close();
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(h.system->Windows.IndexOf(w), 0);  // only asked for
    // From here on w is a dangling pointer, so only the system's own state may be looked at.
    h.system->ProcessPending();
    EXPECT_EQ(h.system->Windows.Count(), 0);
    EXPECT_EQ(h.system->ActiveWindow, nullptr);
}

class DefaultButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A background window sees key messages after the active one: it shows what is left of them.
        auto* back = MakeWindow(h, {0, 0, 800, 600}, wfBackground | cfVisible);
        auto* listener = new TDXControl(back, nullptr, cfEnabled | cfVisible);
        // Gets one entry for each character: the code itself if the active window left it alone, 0
        // if a button consumed it.
        listener->OnKeyPress = [this](char& ch) { seen.push_back(uint8_t(ch)); };
        window = MakeWindow(h, {100, 100, 400, 300});
        // Created before the buttons, so it has the first tab slot and a focus that is not on a
        // button.
        field = new TDXControl(window, window, cfEnabled | cfVisible | cfTabStop);
        ok = new TDXButton(window, window, cfTabStop);
        cancel = new TDXButton(window, window, cfTabStop);
        ok->OnClick = [this](TDXControl*) { clicks.push_back("ok"); };
        cancel->OnClick = [this](TDXControl*) { clicks.push_back("cancel"); };
        ok->SetDefault(true);
        cancel->SetCancel(true);
        window->Show();
        h.system->ProcessPending();
    }
    ToolkitTest::Harness h;
    TDXWindow* window = nullptr;
    TDXControl* field = nullptr;
    TDXButton* ok = nullptr;
    TDXButton* cancel = nullptr;
    std::vector<std::string> clicks;
    std::vector<int> seen;
};

TEST_F(DefaultButtonTest, EnterAndEscPressOnlyUsableButtonsAndConsumeTheKeyWhenTheyDo) {
    struct Case {
        const char* name;
        uint8_t key;
        std::function<void()> prepare;
        std::vector<std::string> clicks;
        int left;  // the key seen after the window
    };
    // Each prepare step runs after the reset in the loop and changes one thing. In the last row
    // Enter goes to the focused cancel button although ok is the default.
    const Case cases[] = {
        {"enter", 13, [] {}, {"ok"}, 0},
        {"esc", 27, [] {}, {"cancel"}, 0},
        {"other key", 'a', [] {}, {}, 'a'},
        {"no default", 13, [this] { ok->SetDefault(false); }, {}, 13},
        {"no cancel", 27, [this] { cancel->SetCancel(false); }, {}, 27},
        {"default disabled", 13, [this] { ok->Disable(); }, {}, 13},
        {"default hidden", 13, [this] { ok->Hide(); }, {}, 13},
        {"cancel disabled", 27, [this] { cancel->Disable(); }, {}, 27},
        {"cancel hidden", 27, [this] { cancel->Hide(); }, {}, 27},
        {"focused button", 13, [this] { window->SetFocusIndex(cancel->TabIndex); }, {"cancel"}, 0},
    };
    for (const Case& c : cases) {
        // Earlier rows hide, disable or unmark the buttons, so all of that is restored first. The
        // focus is set back to the field afterwards, because a focused button would take Enter
        // itself.
        ok->Show();
        ok->Enable();
        cancel->Show();
        cancel->Enable();
        ok->SetDefault(true);
        cancel->SetCancel(true);
        window->SetFocusIndex(field->TabIndex);
        c.prepare();
        clicks.clear();
        seen.clear();
        h.Char(c.key);
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // The list must hold exactly one value: the background window hears the character once,
        // whether it was consumed or not.
        EXPECT_EQ(seen, std::vector<int>{c.left}) << c.name;
    }
}

TEST_F(DefaultButtonTest, ClearingTheDefaultFlagOfAnotherButtonKeepsTheWindowsDefault) {
    // The cancel button was never the default, so clearing its flag must not empty the window's
    // DefaultButton. Only the button that holds the role may give it up.
    cancel->SetDefault(false);
    EXPECT_EQ(window->DefaultButton, ok);
    ok->SetDefault(false);
    EXPECT_EQ(window->DefaultButton, nullptr);
    cancel->SetCancel(false);
    EXPECT_EQ(window->CancelButton, nullptr);
}

TEST(WindowModal, TheLoopKeepsTickingAndDrawingAndEndsWithTheButtonsResult) {
    ToolkitTest::Harness h;
    TDXWindow* w = MakeWindow(h, {100, 100, 300, 200}, wfModal);
    auto* yes = new TDXButton(w, w, 0);
    yes->SetBounds({10, 10, 60, 30});
    yes->ModalResult = 6;
    int updates = 0, draws = 0;
    w->OnUpdate = [&](TDXControl*) { ++updates; };
    w->OnDraw = [&](Platform::Surface*, const TRect&) { ++draws; };
    // Let a few ticks pass before the player answers.
    for (int i = 0; i < 100; ++i) h.script.push_back([&] { h.clock.Advance(1); });
    h.script.push_back([&] { h.PostClick(120, 115); });
    // The call blocks until the window has a result, so the clock steps and the click had to be
    // queued beforehand.
    EXPECT_EQ(w->ShowModal(false), 6);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_GT(updates, 0);
    EXPECT_GT(draws, 0);
    EXPECT_EQ(h.system->Windows.IndexOf(w), 0);  // closed, not deleted
}

TEST(WindowModal, ShowModalCanDropTheMessageThatOpenedIt) {
    ToolkitTest::Harness h;
    TDXWindow* w = MakeWindow(h, {100, 100, 300, 200}, wfModal);
    auto* yes = new TDXButton(w, w, 0);
    yes->SetBounds({10, 10, 60, 30});
    yes->ModalResult = 6;
    auto* no = new TDXButton(w, w, 0);
    no->SetBounds({70, 10, 120, 30});
    no->ModalResult = 7;
    // A stale press on "yes" waits in the queue: dropped, its release clicks nothing.
    h.backend->PostMessage(Platform::WM_LBUTTONDOWN, Platform::MK_LBUTTON, Platform::MakeLParam(120, 115));
    h.backend->PostMessage(Platform::WM_LBUTTONUP, 0, Platform::MakeLParam(120, 115));
    h.script.push_back([&] { h.PostClick(180, 115); });
    // The two results tell the presses apart: 6 would mean that the stale click on "yes" got
    // through, 7 that only the scripted click on "no" counted.
    EXPECT_EQ(w->ShowModal(true), 7);
}

TEST(WindowModal, AFreeOnCloseModalWindowOutlivesItsLoopAndIsThenDeleted) {
    ToolkitTest::Harness h;
    TDXWindow* w = MakeWindow(h, {100, 100, 300, 200}, wfModal | wfFreeOnClose);
    auto* yes = new TDXButton(w, w, 0);
    yes->SetBounds({10, 10, 60, 30});
    yes->ModalResult = 6;
    h.script.push_back([&] { h.PostClick(120, 115); });
    EXPECT_EQ(w->ShowModal(false), 6);
    // No ProcessPending is called here: the window is already gone when ShowModal returns, yet its
    // result was read before that. w must not be used any more.
    EXPECT_EQ(h.system->Windows.Count(), 0);
    EXPECT_EQ(h.system->ActiveWindow, nullptr);
}

TEST(WindowModal, QuittingEndsTheLoop) {
    ToolkitTest::Harness h;
    TDXWindow* w = MakeWindow(h, {100, 100, 300, 200}, wfModal);
    h.script.push_back([&] { h.app->Quit(); });
    // Nobody pressed a button, so the result is still 0, the value that stands for no result.
    EXPECT_EQ(w->ShowModal(true), 0);
}

}  // namespace
