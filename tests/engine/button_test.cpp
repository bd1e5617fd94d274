// Buttons, check boxes and the tooltip's timing.
#include <gtest/gtest.h>

#include "common/toolkit_harness.h"
#include "engine/check_box.h"
#include "engine/dx_button.h"
#include "engine/dx_tooltip.h"

using namespace DXWin;
using ToolkitTest::Count;
using ToolkitTest::Log;

namespace {

// A window with two buttons whose bounds are relative to it, while clicks use screen positions.
// The first button spans 10 to 90 across and 10 to 40 down, on screen 110 to 190 and 110 to 140,
// so a click at 120, 120 hits it.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = new TDXWindow(h.system.get(), 0, 0);
        window->SetBounds({100, 100, 400, 300});
        first = new TDXButton(window, window, cfTabStop);
        first->SetBounds({10, 10, 90, 40});
        second = new TDXButton(window, window, cfTabStop);
        second->SetBounds({100, 10, 180, 40});
        h.Watch(first, "first");
        h.Watch(second, "second");
        window->Show();
        // Carries out the queued work of showing the window. The log is cleared afterwards, so
        // tests see only their own events.
        h.system->ProcessPending();
        h.log.clear();
    }
    ToolkitTest::Harness h;
    TDXWindow* window = nullptr;
    TDXButton* first = nullptr;
    TDXButton* second = nullptr;
};

TEST_F(ButtonTest, AButtonWithoutModalResultOnlyReportsTheClick) {
    h.ClickAt(120, 120);
    EXPECT_EQ(Count(h.log, "first.Click"), 1);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->ModalResult, 0);
}

TEST_F(ButtonTest, AModalResultClosesTheWindowAndHandsItTheResult) {
    // A result other than 0 makes the click close the window as well; the window takes over the
    // button's value.
    first->ModalResult = 6;
    h.ClickAt(120, 120);
    EXPECT_EQ(window->ModalResult, 6);
    EXPECT_FALSE(window->IsVisible());
    // It was the only window, so nothing is left to become active.
    EXPECT_EQ(h.system->ActiveWindow, nullptr);
}

// The default button is offered the key first, but it leaves Enter alone while another button has
// the focus, so there is one click and not two.
TEST_F(ButtonTest, EnterClicksTheFocusedButtonOnceAndNotTheDefaultOne) {
    second->SetDefault(true);
    ASSERT_TRUE(first->IsFocused());
    h.Char(13);
    EXPECT_EQ(h.log, (Log{"second.KeyPress(13)", "first.KeyPress(13)", "first.Click"}));
    h.log.clear();
    // A space character clicks neither button.
    h.Char(' ');
    EXPECT_EQ(Count(h.log, "first.Click") + Count(h.log, "second.Click"), 0);
}

// The box changes its state after the handler has run. The first click sees false and leaves true,
// the second sees true and leaves false, and the third lands outside the 20 by 20 box.
TEST(CheckBox, TheClickHandlerSeesTheStateBeforeTheClick) {
    ToolkitTest::Harness h;
    auto* window = new TDXWindow(h.system.get(), 0, 0);
    window->SetBounds({0, 0, 100, 100});
    auto* box = new TDXCheckBox(window, window);
    box->SetBounds({0, 0, 20, 20});
    std::vector<bool> seen;
    box->OnClick = [&](TDXControl*) { seen.push_back(box->Checked); };
    window->Show();
    h.system->ProcessPending();
    h.ClickAt(5, 5);
    h.ClickAt(5, 5);
    h.ClickAt(50, 50);  // beside it
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(box->Checked);
}

// A tooltip that records what the window system asks of it.
class RecordingTooltip : public TDXTooltip {
public:
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() override { return visible; }
    void SetText(const std::string& t) override { text = t; }
    void SetPosition(int x, int y) override {
        px = x;
        py = y;
    }
    // Counted to show that the window system updates the tooltip once per tick.
    void Update() override { ++updates; }
    void Draw(Platform::Surface*) override { ++draws; }
    bool visible = false;
    std::string text;
    int px = 0, py = 0, updates = 0, draws = 0;
};

class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        tip = new RecordingTooltip;
        h.system->SetTooltip(tip);
        auto* window = new TDXWindow(h.system.get(), 0, 0);
        window->SetBounds({0, 0, 400, 200});
        // The controls span 10 to 90, 110 to 190 and 210 to 290 across, and 10 to 50 down. So 20,
        // 20 is over the first, 120, 20 over the second, 220, 20 over the one without a hint, 390,
        // 190 over the bare window and 500, 500 outside it.
        for (int i = 0; i < 3; ++i) {
            hinted[i] = new TDXControl(window, nullptr, cfEnabled | cfVisible);
            hinted[i]->SetBounds({10 + 100 * i, 10, 90 + 100 * i, 50});
        }
        hinted[0]->Hint = "first";
        hinted[1]->Hint = "second";  // hinted[2] has none
        window->Show();
        h.system->ProcessPending();
    }
    // Ticks until the tooltip shows; -1 when it does not within the limit.
    int TicksUntilShown(int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            h.Tick();
            if (tip->visible) return i;
        }
        return -1;
    }
    ToolkitTest::Harness h;
    RecordingTooltip* tip = nullptr;
    TDXControl* hinted[3] = {};
};

TEST_F(TooltipTest, ShowsOnceMoreThan500msOfGameTimeHavePassed) {
    h.MoveMouse(20, 20);
    h.Tick();  // the timing starts at this tick's game time
    const int32_t start = h.app->GameTime;
    EXPECT_EQ(tip->HoverStart, start);
    h.Tick(50);
    EXPECT_EQ(h.app->GameTime - start, 500);
    EXPECT_FALSE(tip->visible);  // exactly 500 ms: not yet
    h.Tick();
    EXPECT_TRUE(tip->visible);
    EXPECT_EQ(tip->text, "first");
    // One tick to start the timing, 50 to reach 500 ms and one to pass it.
    EXPECT_EQ(tip->updates, 52);
    // Shown, it follows the mouse.
    h.MoveMouse(25, 30);
    h.Tick();
    EXPECT_EQ(tip->px, 25);
    EXPECT_EQ(tip->py, 30);
    h.Render();
    EXPECT_GT(tip->draws, 0);
}

TEST_F(TooltipTest, MovingWithinTheControlKeepsTheTiming) {
    h.MoveMouse(20, 20);
    h.Tick(30);
    h.MoveMouse(60, 40);
    // The timing started at the first of the 30 ticks, so 290 ms have passed. It takes 22 more
    // ticks to reach 510 ms, the first time above 500; a restart by the move would need 52.
    EXPECT_EQ(TicksUntilShown(), 22);
}

TEST_F(TooltipTest, APressHidesItAtOnceUntilTheRelease) {
    h.MoveMouse(20, 20);
    ASSERT_GT(TicksUntilShown(), 0);
    h.Press(20, 20);
    EXPECT_FALSE(tip->visible);
    // 1000 ms with the button held, twice the delay, must not bring it back.
    h.Tick(100);
    EXPECT_FALSE(tip->visible);
    h.Release(20, 20);
    // The timing starts over from the release.
    EXPECT_EQ(TicksUntilShown(), 52);
}

TEST_F(TooltipTest, AnotherHintedControlSwapsTheTextWithoutDelay) {
    h.MoveMouse(20, 20);
    ASSERT_GT(TicksUntilShown(), 0);
    h.MoveMouse(120, 20);
    h.Tick();
    EXPECT_TRUE(tip->visible);
    EXPECT_EQ(tip->text, "second");
    // A hint changed while shown comes on the next tick.
    hinted[1]->Hint = "changed";
    h.Tick();
    EXPECT_EQ(tip->text, "changed");
    // No hint, or nothing under the mouse: hidden.
    h.MoveMouse(220, 20);
    h.Tick();
    EXPECT_FALSE(tip->visible);
    EXPECT_EQ(TicksUntilShown(), -1);
    h.MoveMouse(390, 190);
    EXPECT_EQ(TicksUntilShown(), -1);
    h.MoveMouse(500, 500);
    EXPECT_EQ(TicksUntilShown(), -1);
}

}  // namespace
