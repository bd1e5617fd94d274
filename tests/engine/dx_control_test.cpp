// Controls and groups: hover and blocking, presses and releases, capture, the wheel, double
// clicks, Tab and the shared key, focus order and hit tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/toolkit_harness.h"
#include "engine/dx_group.h"
#include "engine/dx_window.h"

using namespace DXWin;
using ToolkitTest::Count;
using ToolkitTest::Log;

namespace {

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = new TDXWindow(h.system.get(), 0, 0);
        window->SetBounds({100, 100, 400, 300});
        a = Make(window, 10, 10, 100, 50);
        b = Make(window, 50, 30, 100, 50);  // on top of a where they overlap
        window->Show();
        h.system->ProcessPending();
        h.Watch(a, "a");
        h.Watch(b, "b");
    }
    TDXControl* Make(TDXGroup* owner, int x, int y, int w, int hgt, uint32_t flags = cfEnabled | cfVisible) {
        auto* c = new TDXControl(owner, window, flags);
        c->SetBounds({x, y, x + w, y + hgt});
        return c;
    }
    ToolkitTest::Harness h;
    TDXWindow* window = nullptr;
    TDXControl* a = nullptr;
    TDXControl* b = nullptr;
};

TEST_F(ControlTest, TheUpperOfTwoOverlappingChildrenTakesThePointerAndThePress) {
    h.MoveMouse(115, 115);  // a only
    EXPECT_TRUE(a->IsHot());
    h.log.clear();
    h.MoveMouse(160, 140);  // both: b lies on top
    EXPECT_EQ(h.log, (Log{"b.Enter", "a.Leave"}));
    h.log.clear();
    h.Press(160, 140);
    EXPECT_EQ(h.log, (Log{"b.MouseDown(0,10,10)"}));
    EXPECT_TRUE(b->IsPressed());
    EXPECT_FALSE(a->IsPressed());
}

TEST_F(ControlTest, ReleasesReachControlsAsTheRulesSay) {
    // Pressed, dragged off and released outside: the release arrives, but it is no click.
    h.MoveMouse(160, 140);
    h.Press(160, 140);
    h.MoveMouse(20, 20);
    h.log.clear();
    h.Release(20, 20);
    EXPECT_EQ(h.log, (Log{"b.MouseUp(0,-130,-110)"}));
    EXPECT_FALSE(b->IsPressed());

    // A left release on a control that was not pressed calls nothing.
    h.MoveMouse(115, 115);
    h.log.clear();
    h.Release(115, 115);
    EXPECT_TRUE(h.log.empty());

    // Right and middle releases reach every control, wherever the pointer is.
    h.MoveMouse(700, 500);
    for (int button : {1, 2}) {
        h.log.clear();
        h.Release(700, 500, button);
        const std::string n = std::to_string(button);
        EXPECT_EQ(h.log, (Log{"b.MouseUp(" + n + ",550,370)", "a.MouseUp(" + n + ",590,390)"})) << button;
    }
}

TEST_F(ControlTest, PressAndReleaseInsideClickOnce) {
    h.ClickAt(115, 115);
    EXPECT_EQ(h.log, (Log{"a.Enter", "a.MouseDown(0,5,5)", "a.Click", "a.MouseUp(0,5,5)"}));
}

TEST_F(ControlTest, DisabledControlsTrackThePointerButTakeNoPress) {
    a->Disable();
    h.MoveMouse(115, 115);
    h.Press(115, 115);
    h.Release(115, 115);
    EXPECT_EQ(h.log, (Log{"a.Enter"}));
}

TEST_F(ControlTest, AControlWithoutSizeIsNeverHotNorClicked) {
    TDXControl* empty = Make(window, 200, 20, 0, 40);
    h.Watch(empty, "e");
    h.ClickAt(300, 130);
    EXPECT_FALSE(empty->IsHot());
    EXPECT_EQ(Count(h.log, "e.Click"), 0);
    EXPECT_EQ(empty->ControlAt(300, 130), nullptr);
}

TEST_F(ControlTest, AGroupBlockedOnArrivalBlocksItsChildrenUnlessOneHoldsCapture) {
    auto* group = new TDXGroup(window, window, cfEnabled | cfVisible);
    group->SetBounds({0, 100, 200, 200});
    TDXControl* inner = Make(group, 10, 10, 50, 50);
    TDXControl* cover = Make(window, 0, 100, 200, 100);  // later: lies over the whole group
    h.Watch(inner, "inner");
    h.Watch(cover, "cover");
    h.MoveMouse(120, 220);
    h.Press(120, 220);
    EXPECT_EQ(h.log, (Log{"cover.Enter", "cover.MouseDown(0,20,20)"}));
    h.Release(120, 220);

    inner->Flags |= cfCapture;
    h.log.clear();
    h.Press(120, 220);
    EXPECT_EQ(h.log, (Log{"cover.MouseDown(0,20,20)", "inner.Enter", "inner.MouseDown(0,10,10)"}));
}

TEST_F(ControlTest, AHandlerThatReplacesAChildBelowLeavesTheRestOfTheRoutingAsItWas) {
    // b lies above a. Each of b's handlers deletes the child below it and puts a new one in
    // its place: b must get each message once and keep its hot state, and the new control,
    // added during the routing, gets nothing of it (also when it could take the old address).
    TDXControl* below = a;
    int made = 0;
    auto replaceBelow = [&] {
        delete below;
        below = Make(window, 10, 10, 100, 50);
        h.Watch(below, "new" + std::to_string(++made));
    };
    b->OnMouseDown = [&](int, uint32_t, int, int) {
        h.log.push_back("b.MouseDown");
        replaceBelow();
    };
    b->OnKeyDown = [&](uint32_t&, uint32_t) {
        h.log.push_back("b.KeyDown");
        replaceBelow();
    };
    h.MoveMouse(160, 140);
    h.log.clear();
    h.Press(160, 140);
    EXPECT_EQ(h.log, (Log{"b.MouseDown"}));
    EXPECT_TRUE(b->IsHot());
    h.Release(160, 140);
    h.log.clear();
    h.KeyDown('A');  // the first new control lies on top now and hears the key first
    EXPECT_EQ(h.log, (Log{"new1.KeyDown(65)", "b.KeyDown"}));
    EXPECT_EQ(window->Children.Count(), 2);
    EXPECT_EQ(window->Children[0], b);
    EXPECT_EQ(window->Children[1], below);
    a = nullptr;
}

TEST_F(ControlTest, WheelStepsOf120OnlyOnTheHotControl) {
    struct Case {
        std::vector<int> deltas;
        int ups, downs;
    };
    const Case cases[] = {{{60, 60}, 1, 0}, {{-240}, 0, 2}, {{119}, 0, 0}, {{360, -120}, 3, 1}};
    for (const Case& c : cases) {
        a->WheelAccumulator = 0;
        h.MoveMouse(115, 115);
        h.log.clear();
        for (int d : c.deltas) h.Wheel(115, 115, d);
        EXPECT_EQ(Count(h.log, "a.WheelUp"), c.ups);
        EXPECT_EQ(Count(h.log, "a.WheelDown"), c.downs);
        EXPECT_EQ(Count(h.log, "b.WheelUp") + Count(h.log, "b.WheelDown"), 0);
    }
}

TEST_F(ControlTest, DoubleClickPressesAndTheReleaseThenClicks) {
    h.ClickAt(115, 115);
    h.log.clear();
    h.DoubleClick(115, 115);
    h.Release(115, 115);
    EXPECT_EQ(h.log, (Log{"a.MouseDown(0,5,5)", "a.DblClick(0,5,5)", "a.Click", "a.MouseUp(0,5,5)"}));
}

TEST_F(ControlTest, PointerLeftOfTheWindowArrivesAsANegativeCoordinate) {
    h.MoveMouse(160, 140);
    h.Press(160, 140);
    h.log.clear();
    h.Send(Platform::WM_MOUSEMOVE, Platform::MK_LBUTTON, Platform::MakeLParam(-5, -2));
    h.Release(-5, -2);
    EXPECT_EQ(h.log, (Log{"b.Leave", "b.MouseUp(0,-155,-132)"}));
    EXPECT_EQ(h.system->MouseX, -5);
    EXPECT_EQ(h.system->MouseY, -2);
}

TEST_F(ControlTest, ControlAtFindsTheTopChildAndSeesThroughGroupsWithoutSize) {
    auto* clear = new TDXGroup(window, nullptr, cfEnabled | cfVisible);  // size 0: transparent
    TDXControl* inside = Make(clear, 250, 150, 20, 20);
    a->Disable();
    struct Case {
        int x, y;
        TDXControl* expected;
    };
    const Case cases[] = {
        {115, 115, a},        // disabled controls are found too
        {160, 140, b},        // the upper one
        {355, 255, inside},   // through the group of size zero
        {390, 290, window},   // the window itself
        {50, 50, nullptr},    // outside
    };
    for (const Case& c : cases) EXPECT_EQ(window->ControlAt(c.x, c.y), c.expected) << c.x << "," << c.y;
    a->Hide();
    EXPECT_EQ(window->ControlAt(115, 115), window);
}

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = new TDXWindow(h.system.get(), 0, 0);
        window->SetBounds({0, 0, 300, 300});
        after = new TDXControl(window, nullptr, cfEnabled | cfVisible);  // routed after the stops
        for (int i = 0; i < 3; ++i) {
            stops[i] = new TDXControl(window, window, cfEnabled | cfVisible | cfTabStop);
            stops[i]->SetBounds({10, 10 + 40 * i, 110, 40 + 40 * i});
        }
        listener = new TDXControl(window, nullptr, cfEnabled | cfVisible);  // routed before the stops
        window->Show();
        h.system->ProcessPending();
        h.Watch(listener, "listener");
        h.Watch(after, "after");
    }
    int Focused() const { return window->FocusedTabIndex; }
    ToolkitTest::Harness h;
    TDXWindow* window = nullptr;
    TDXControl* stops[3] = {};
    TDXControl* listener = nullptr;
    TDXControl* after = nullptr;
};

TEST_F(FocusTest, TheFirstStopTakesTheFocusAndNextAndPreviousWrap) {
    EXPECT_EQ(Focused(), 0);
    EXPECT_TRUE(stops[0]->IsFocused());
    const int next[] = {1, 2, 0};
    for (int expected : next) {
        window->FocusNext();
        EXPECT_EQ(Focused(), expected);
    }
    const int previous[] = {2, 1, 0, 2};
    for (int expected : previous) {
        window->FocusPrevious();
        EXPECT_EQ(Focused(), expected);
    }
    EXPECT_TRUE(stops[2]->IsFocused());
    EXPECT_FALSE(stops[0]->IsFocused());
}

TEST_F(FocusTest, HiddenAndDisabledStopsAreSkippedAndComeBackInTheirSlot) {
    stops[1]->Hide();
    EXPECT_EQ(window->TabList[1], nullptr);
    window->FocusNext();
    EXPECT_EQ(Focused(), 2);
    stops[2]->Disable();  // the focused one: the focus goes to the first usable stop
    EXPECT_EQ(Focused(), 0);
    window->FocusNext();
    EXPECT_EQ(Focused(), 0);  // a single usable stop keeps the focus
    stops[1]->Show();
    EXPECT_EQ(window->TabList[1], stops[1]);
    window->FocusNext();
    EXPECT_EQ(Focused(), 1);
    stops[0]->Disable();
    stops[1]->Disable();
    EXPECT_EQ(Focused(), -1);
    window->FocusNext();
    window->FocusPrevious();
    EXPECT_EQ(Focused(), -1);
}

TEST_F(FocusTest, TabMovesTheFocusOnceAndConsumesTheKey) {
    struct Case {
        int start;
        bool shift, ctrl, alt;
        int expected;
        bool consumed;
    };
    const Case cases[] = {
        {0, false, false, false, 1, true},
        {2, false, false, false, 0, true},  // wraps to a stop routed after the focused one
        {0, true, false, false, 2, true},
        {1, true, false, false, 0, true},
        {1, false, true, false, 1, false},  // Ctrl+Tab is no focus move
        {1, false, false, true, 1, false},  // nor Alt+Tab
    };
    for (const Case& c : cases) {
        window->SetFocusIndex(c.start);
        if (c.shift) h.KeyDown(Platform::VK_SHIFT);
        if (c.ctrl) h.KeyDown(Platform::VK_CONTROL);
        h.log.clear();
        h.KeyDown(Platform::VK_TAB, c.alt);
        EXPECT_EQ(Focused(), c.expected) << c.start << c.shift << c.ctrl << c.alt;
        EXPECT_EQ(Count(h.log, "listener.KeyDown(9)"), 1);  // routed before the stops
        EXPECT_EQ(Count(h.log, c.consumed ? "after.KeyDown(0)" : "after.KeyDown(9)"), 1);
        if (c.shift) h.KeyUp(Platform::VK_SHIFT);
        if (c.ctrl) h.KeyUp(Platform::VK_CONTROL);
    }
}

TEST_F(FocusTest, APressOnAStopFocusesIt) {
    std::vector<std::string> seen;
    for (int i : {0, 2}) {
        stops[i]->OnEnter = [&seen, i](TDXControl*) { seen.push_back("enter" + std::to_string(i)); };
        stops[i]->OnExit = [&seen, i](TDXControl*) { seen.push_back("exit" + std::to_string(i)); };
    }
    h.ClickAt(50, 95);
    EXPECT_EQ(Focused(), 2);
    EXPECT_TRUE(stops[2]->IsFocused());
    // A press on the focused stop moves the focus to it again: it leaves and enters.
    h.ClickAt(50, 95);
    EXPECT_EQ(seen, (std::vector<std::string>{"exit0", "enter2", "exit2", "enter2"}));
    EXPECT_TRUE(stops[2]->IsFocused());
}

TEST_F(FocusTest, AKeyClearedByOneControlIsClearedForEveryLaterOne) {
    // Children are routed last to first: the listener (last) sees the key first.
    listener->OnKeyPress = [](char& ch) { ch = 0; };
    listener->OnKeyDown = [](uint32_t& key, uint32_t) { key = 0; };
    std::vector<int> seen;
    stops[0]->OnKeyPress = [&](char& ch) { seen.push_back(uint8_t(ch)); };
    stops[0]->OnKeyDown = [&](uint32_t& key, uint32_t) { seen.push_back(int(key)); };
    h.Char('x');
    h.KeyDown('X');
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
}

TEST_F(FocusTest, DestroyingAStopOnItsOwnEmptiesItsSlot) {
    delete stops[0];
    EXPECT_EQ(window->TabList[0], nullptr);
    EXPECT_EQ(Focused(), -1);
    window->FocusNext();
    EXPECT_EQ(Focused(), 1);
}

}  // namespace
