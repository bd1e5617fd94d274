// The window system: stacking, modal routing, key routing, activation and its requests,
// deletion (also of the active window and from inside a nested modal loop), and the cursor.
#include <gtest/gtest.h>

#include "common/toolkit_harness.h"
#include "engine/dx_button.h"
#include "engine/sprite.h"
#include "engine/window_system.h"

using namespace DXWin;
using ToolkitTest::Count;
using ToolkitTest::Log;

namespace {

// Each test gets its own harness, so the window list, the active window and the log start afresh.
class WindowSystemTest : public ::testing::Test {
protected:
    // A window with one watched control over the whole of it.
    TDXWindow* Add(const std::string& name, const TRect& r, uint32_t flags = 0) {
        auto* w = new TDXWindow(h.system.get(), flags, 0);
        w->SetBounds(r);
        auto* c = new TDXControl(w, nullptr, cfEnabled | cfVisible);
        // Bounds and logged positions are relative to the window: a press at (150, 150) on a
        // window at (100, 100) is logged as (50, 50).
        c->SetBounds({0, 0, r.right - r.left, r.bottom - r.top});
        h.Watch(c, name);
        return w;
    }
    // Show leaves a request behind that the pending pass carries out, so the order and
    // ActiveWindow are right only after both.
    void ShowNow(TDXWindow* w) {
        w->Show();
        h.system->ProcessPending();
    }
    // The list runs from the topmost window to the lowest.
    std::vector<TDXWindow*> Order() const {
        return std::vector<TDXWindow*>(h.system->Windows.begin(), h.system->Windows.end());
    }
    ToolkitTest::Harness h;
};

TEST_F(WindowSystemTest, NewWindowsStartAboveTheBackgroundAndShowingRaisesThem) {
    TDXWindow* back = Add("back", {0, 0, 800, 600}, wfBackground);
    TDXWindow* one = Add("one", {0, 0, 100, 100});
    TDXWindow* two = Add("two", {0, 0, 100, 100});
    // A new window goes in just above the background ones and under the earlier ordinary ones, so
    // one lies over two.
    EXPECT_EQ(Order(), (std::vector<TDXWindow*>{one, two, back}));
    ShowNow(back);
    EXPECT_EQ(Order(), (std::vector<TDXWindow*>{one, two, back}));  // never raised
    ShowNow(two);
    EXPECT_EQ(Order(), (std::vector<TDXWindow*>{two, one, back}));
    EXPECT_EQ(h.system->ActiveWindow, two);
    ShowNow(one);
    EXPECT_EQ(Order(), (std::vector<TDXWindow*>{one, two, back}));
    EXPECT_TRUE(one->IsActive());
    EXPECT_FALSE(two->IsActive());
}

TEST_F(WindowSystemTest, APressInsideTwoOverlappingWindowsGoesToTheUpperOne) {
    TDXWindow* lower = Add("lower", {0, 0, 300, 300});
    TDXWindow* upper = Add("upper", {100, 100, 400, 400});
    ShowNow(lower);
    ShowNow(upper);
    h.MoveMouse(150, 150);
    h.log.clear();
    h.Press(150, 150);
    EXPECT_EQ(h.log, (Log{"upper.MouseDown(0,50,50)"}));
    EXPECT_EQ(h.system->GetWindowAt(150, 150), upper);
    EXPECT_EQ(h.system->GetWindowAt(50, 50), lower);
    EXPECT_EQ(h.system->GetWindowAt(600, 500), nullptr);
}

TEST_F(WindowSystemTest, AnActiveModalWindowTakesAllInputAndHoldsTheActivation) {
    TDXWindow* other = Add("other", {0, 0, 300, 300});
    TDXWindow* modal = Add("modal", {400, 300, 600, 400}, wfModal);
    ShowNow(other);
    ShowNow(modal);
    h.ClickAt(100, 100);  // on the other window: reaches only the modal one, which it misses
    EXPECT_EQ(Count(h.log, "other.MouseDown(0,100,100)"), 0);
    EXPECT_FALSE(other->IsHot());
    EXPECT_EQ(h.system->ActiveWindow, modal);
    // Two of the points lie outside the modal window's 400 to 600 by 300 to 400, and it is still
    // the answer; ControlAt, which needs a control under the point, gives null for such a miss.
    for (TPoint p : {TPoint{100, 100}, TPoint{500, 350}, TPoint{799, 0}})
        EXPECT_EQ(h.system->GetWindowAt(p.x, p.y), modal);
    EXPECT_EQ(h.system->ControlAt(100, 100), nullptr);

    // An ordinary window shown meanwhile waits just below the modal one...
    TDXWindow* late = Add("late", {0, 0, 50, 50});
    ShowNow(late);
    EXPECT_EQ(Order(), (std::vector<TDXWindow*>{modal, late, other}));
    EXPECT_EQ(h.system->ActiveWindow, modal);
    EXPECT_FALSE(late->IsActive());
    EXPECT_TRUE(late->Flags & wfActivateRequest);
    // ...and becomes active once the modal window is gone.
    modal->Close();
    // The request flag has stayed on late all the while; this pass finds no modal window in the
    // way and carries it out.
    h.system->ProcessPending();
    EXPECT_EQ(h.system->ActiveWindow, late);
}

TEST_F(WindowSystemTest, KeysGoToTheActiveWindowAndBackgroundWindowsOnly) {
    // cfVisible makes the window visible from the start, as it is never shown here.
    Add("back", {0, 0, 800, 600}, wfBackground | cfVisible);
    TDXWindow* idle = Add("idle", {0, 0, 100, 100});
    TDXWindow* active = Add("active", {200, 0, 300, 100});
    ShowNow(idle);
    ShowNow(active);
    h.log.clear();
    h.KeyDown('A');
    h.Char('a');
    // Each key message goes through both windows before the next one. idle is visible but neither
    // active nor a background window, so it hears nothing.
    EXPECT_EQ(h.log, (Log{"active.KeyDown(65)", "back.KeyDown(65)", "active.KeyPress(97)", "back.KeyPress(97)"}));
}

TEST_F(WindowSystemTest, HidingTheActiveWindowActivatesTheFirstOtherVisibleOne) {
    TDXWindow* a = Add("a", {0, 0, 10, 10});
    TDXWindow* b = Add("b", {0, 0, 10, 10});
    TDXWindow* c = Add("c", {0, 0, 10, 10});
    ShowNow(a);
    ShowNow(b);
    ShowNow(c);  // order: c, b, a
    b->Hide();
    h.system->ProcessPending();
    EXPECT_EQ(h.system->ActiveWindow, c);  // b was not active: nothing changes
    c->Hide();
    h.system->ProcessPending();
    EXPECT_EQ(h.system->ActiveWindow, a);  // b is hidden
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(c->IsActive());
}

TEST_F(WindowSystemTest, RequestsRaisedWhileRoutingAreCarriedOutAfterIt) {
    TDXWindow* a = Add("a", {0, 0, 100, 100}, wfFreeOnClose);
    ShowNow(a);
    bool listedInHandler = false;
    // Freeing the window inside Close would destroy the control whose handler is still running, so
    // Close may only set the flag; the window has to stay listed until the click has been routed.
    a->Children[0]->OnClick = [&](TDXControl*) {
        a->Close();
        listedInHandler = h.system->Windows.IndexOf(a) >= 0 && (a->Flags & wfDeleteRequest);
    };
    h.ClickAt(50, 50);
    EXPECT_TRUE(listedInHandler);
    EXPECT_EQ(h.system->Windows.Count(), 0);
}

TEST_F(WindowSystemTest, PendingPassGoesBottomToTopAndDeletionWinsOverActivation) {
    TDXWindow* a = Add("a", {0, 0, 10, 10});
    TDXWindow* b = Add("b", {0, 0, 10, 10});
    TDXWindow* c = Add("c", {0, 0, 10, 10});  // order: a, b, c
    // Shown without a pending pass, so that the three requests wait together for one.
    for (TDXWindow* w : {a, b, c}) w->Show();
    c->Flags |= wfDeleteRequest;
    std::vector<std::string> entered;
    for (auto [w, name] : {std::pair{a, "a"}, std::pair{b, "b"}}) {
        // Activating a window focuses its stop, so the OnEnter calls record the order of
        // activation.
        auto* stop = new TDXControl(w, w, cfEnabled | cfVisible | cfTabStop);
        stop->OnEnter = [&entered, name = std::string(name)](TDXControl*) { entered.push_back(name); };
    }
    entered.clear();
    h.system->ProcessPending();
    // b (lower) is activated first, then a takes over and ends on top.
    EXPECT_EQ(entered, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Order(), (std::vector<TDXWindow*>{a, b}));
    EXPECT_EQ(h.system->ActiveWindow, a);
}

TEST_F(WindowSystemTest, DestroyingTheActiveWindowLeavesNoDanglingActiveWindow) {
    TDXWindow* a = Add("a", {0, 0, 100, 100});
    TDXWindow* b = Add("b", {0, 0, 100, 100});
    ShowNow(a);
    ShowNow(b);
    ASSERT_EQ(h.system->ActiveWindow, b);
    delete b;
    // Deletion outside the pending pass hands the activation over at once; no ProcessPending is
    // needed.
    EXPECT_EQ(h.system->ActiveWindow, a);
    EXPECT_TRUE(a->IsActive());
    // Routing and lookups use the active window: they must still work.
    h.ClickAt(50, 50);
    h.KeyDown('A');
    EXPECT_EQ(h.system->ControlAt(50, 50), a->Children[0]);
    delete a;
    EXPECT_EQ(h.system->ActiveWindow, nullptr);
    // With no window left, the click must simply find nothing; getting through it is the check.
    h.ClickAt(50, 50);
}

TEST_F(WindowSystemTest, DeletingTheActiveWindowDoesNotCallBackIntoIt) {
    // A window of its own kind whose focused stop reads the window's member when it loses the
    // focus: by the time the toolkit's window destructor runs, that member is gone.
    struct TNamedWindow : TDXWindow {
        TNamedWindow(TDXWindowSystem* system, Log& log) : TDXWindow(system, 0, 0), name("named") {
            auto* stop = new TDXControl(this, this, cfEnabled | cfVisible | cfTabStop);
            stop->OnExit = [this, &log](TDXControl*) { log.push_back(name + ".Unfocus"); };
        }
        std::string name;
    };
    TDXWindow* other = Add("other", {0, 0, 100, 100});
    auto* named = new TNamedWindow(h.system.get(), h.log);
    ShowNow(other);
    ShowNow(named);
    ASSERT_EQ(h.system->ActiveWindow, named);
    // Without the focus on the stop there would be no OnExit to hold back, and the zero count
    // below would prove nothing.
    ASSERT_TRUE(named->FocusedControl()->IsFocused());
    h.log.clear();
    delete named;
    EXPECT_EQ(Count(h.log, "named.Unfocus"), 0);
    EXPECT_EQ(h.system->ActiveWindow, other);
    EXPECT_TRUE(other->IsActive());
}

TEST_F(WindowSystemTest, RoutingSurvivesAModalLoopOpenedByAHandler) {
    TDXWindow* first = Add("first", {0, 0, 200, 200});
    TDXWindow* second = Add("second", {300, 0, 500, 200});
    TDXWindow* back = Add("back", {0, 0, 800, 600}, wfBackground | cfVisible);
    ShowNow(second);
    ShowNow(first);  // order: first, second, back
    int firstCalls = 0;
    // A right release reaches every control of every window; the first one opens a dialog that
    // is raised above everything, raises the second window meanwhile and deletes itself on close.
    first->Children[0]->OnMouseUp = [&](int button, uint32_t, int, int) {
        // The count goes up for right releases only, as || stops at the first test. The guard
        // keeps a second release from opening another dialog.
        if (button != mbRight || firstCalls++) return;
        auto* dialog = new TDXWindow(h.system.get(), wfModal | wfFreeOnClose, 0);
        dialog->SetBounds({600, 400, 700, 500});
        auto* ok = new TDXButton(dialog, dialog, 0);
        ok->SetBounds({0, 0, 100, 100});
        ok->ModalResult = 1;
        ok->OnClick = [&](TDXControl*) { second->RequestActivation(); };
        // Queued beforehand because ShowModal returns only when the dialog has closed. The nested
        // loop runs it, and (650, 450) lies in the middle of the button, whose ModalResult ends
        // the loop with 1.
        h.script.push_back([&] { h.PostClick(650, 450); });
        EXPECT_EQ(dialog->ShowModal(false), 1);
    };
    h.MoveMouse(700, 100);
    h.log.clear();
    h.Release(700, 100, mbRight);
    EXPECT_EQ(firstCalls, 1);
    // The point is outside second, 700 - 300 = 400 from its left. Each window must hear the
    // release exactly once, although the dialog joined and left the window list while the routing
    // was under way; walking by position could skip a window or call it twice.
    EXPECT_EQ(Count(h.log, "second.MouseUp(1,400,100)"), 1);
    EXPECT_EQ(Count(h.log, "back.MouseUp(1,700,100)"), 1);
    // The dialog is gone and the second window, raised from inside it, is on top.
    EXPECT_EQ(Order(), (std::vector<TDXWindow*>{second, first, back}));
    EXPECT_EQ(h.system->ActiveWindow, second);
}

TEST_F(WindowSystemTest, RefreshHoverClearsHotStatesBelowAnActiveModalWindow) {
    TDXWindow* lower = Add("lower", {0, 0, 300, 300});
    ShowNow(lower);
    h.MoveMouse(100, 100);
    EXPECT_TRUE(lower->Children[0]->IsHot());
    TDXWindow* modal = Add("modal", {500, 500, 600, 600}, wfModal);
    // The pointer stays at (100, 100) throughout, so the hot state has to go without any mouse
    // movement.
    ShowNow(modal);
    EXPECT_FALSE(lower->Children[0]->IsHot());
}

TEST_F(WindowSystemTest, TicksUpdateVisibleWindowsBottomFirstThenCarryOutTheirRequests) {
    TDXWindow* back = Add("back", {0, 0, 800, 600}, wfBackground | cfVisible);
    TDXWindow* lower = Add("lower", {0, 0, 10, 10});
    TDXWindow* upper = Add("upper", {0, 0, 10, 10});
    TDXWindow* hidden = Add("hidden", {0, 0, 10, 10});
    ShowNow(lower);
    ShowNow(upper);
    std::vector<std::string> updated;
    for (auto [w, name] : {std::pair{back, "back"}, std::pair{lower, "lower"}, std::pair{upper, "upper"},
                           std::pair{hidden, "hidden"}})
        w->OnUpdate = [&updated, name = std::string(name)](TDXControl*) { updated.push_back(name); };
    // A window that asks for the activation during its tick has it by the end of that tick.
    lower->OnUpdate = [&](TDXControl*) {
        // This handler replaces the recorder set by the loop above, so it has to record the name
        // itself.
        updated.push_back("lower");
        lower->RequestActivation();
    };
    h.Tick();
    EXPECT_EQ(updated, (std::vector<std::string>{"back", "lower", "upper"}));
    EXPECT_EQ(h.system->ActiveWindow, lower);
    EXPECT_EQ(Order(), (std::vector<TDXWindow*>{lower, upper, hidden, back}));
}

TEST(CursorFrame, AnimatesAtTenFramesPerSecondOverTheDrawableFrames) {
    struct Case {
        int frames;
        uint16_t encoding;
        int tick, expected;
    };
    // The expected frame is tick / 10 modulo the number of drawable frames, and 0x0200 takes one
    // frame out of the cycle: five frames at tick 40 give 4 % 4 = 0 with it and 4 % 5 = 4 without.
    // One frame with the bit, or no frames, leaves nothing to divide by, and the answer must be 0.
    const Case cases[] = {
        {1, 0x0000, 0, 0},    {1, 0x0000, 995, 0},  {5, 0x0200, 0, 0},   {5, 0x0200, 19, 1},
        {5, 0x0200, 39, 3},   {5, 0x0200, 40, 0},   {5, 0x0000, 40, 4},  {1, 0x0200, 50, 0},
        {0, 0x0000, 70, 0},
    };
    for (const Case& c : cases) {
        Gfx::TSprite sprite;
        sprite.Frames.resize(size_t(c.frames));
        sprite.EncodingWord = c.encoding;
        EXPECT_EQ(TDXWindowSystem::CursorFrame(sprite, c.tick), c.expected) << c.frames << " " << c.tick;
    }
}

TEST_F(WindowSystemTest, TheCursorIsForcedThenTheControlsThenTheDefault) {
    TDXWindow* w = Add("w", {0, 0, 100, 100});
    ShowNow(w);
    // The sprites are told apart by address, so they need no pixels.
    Gfx::TSprite standard, own, forced;
    h.system->SetDefaultCursor(&standard);
    w->Children[0]->SetCursor(&own);
    h.MoveMouse(500, 500);
    h.system->UpdateCursor();
    EXPECT_EQ(h.system->CurrentCursor, &standard);
    h.MoveMouse(50, 50);
    h.system->UpdateCursor();
    EXPECT_EQ(h.system->CurrentCursor, &own);
    // A forced cursor wins even over a control with its own; null gives the choice back.
    h.system->SetCursor(&forced);
    h.system->UpdateCursor();
    EXPECT_EQ(h.system->CurrentCursor, &forced);
    h.system->SetCursor(nullptr);
    h.system->UpdateCursor();
    EXPECT_EQ(h.system->CurrentCursor, &own);
}

TEST_F(WindowSystemTest, TheCursorIsDrawnAtItsHotSpotAndCutAtTheEdgeOfTheFrame) {
    Gfx::TSprite cursor;
    cursor.CreateBlank(6, 6, 16);
    for (size_t i = 0; i < cursor.Frames[0].PixelData.size(); ++i) cursor.Frames[0].PixelData[i] = 0xFF;
    cursor.HotX = 2;
    cursor.HotY = 3;
    h.system->SetDefaultCursor(&cursor);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = h.surface->Pixels() + size_t(y) * h.surface->Pitch() + size_t(x) * 2;
        return p[0] | p[1] << 8;
    };
    h.MoveMouse(798, 598);
    h.Render();
    // The picture's corner is the pointer less the hot spot: 798 - 2 = 796 and 598 - 3 = 595. Its
    // six columns would reach 801, so those past 799 have to be cut.
    EXPECT_EQ(pixel(796, 595), 0xFFFF);
    EXPECT_EQ(pixel(799, 599), 0xFFFF);
    EXPECT_EQ(pixel(795, 595), 0);
    h.MoveMouse(-1, 1);  // a captured pointer left of the frame
    h.Render();
    // Here the corner is at (-3, -2), which leaves columns 0 to 2 and rows 0 to 3 in the frame.
    EXPECT_EQ(pixel(0, 0), 0xFFFF);
    EXPECT_EQ(pixel(2, 3), 0xFFFF);
    EXPECT_EQ(pixel(3, 3), 0);
    h.system->CursorShown = false;
    h.Render();
    // With no window to paint there, black also shows that the earlier cursor has been wiped.
    EXPECT_EQ(pixel(0, 0), 0);
}

}  // namespace
