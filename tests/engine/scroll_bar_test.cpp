// Scroll bars (geometry, thumb dragging, held arrows, the wheel) and list boxes (layout, the
// attached bar, selection, drawing of rows).
#include <gtest/gtest.h>

#include "common/toolkit_harness.h"
#include "engine/list_box.h"
#include "engine/scroll_bar.h"

using namespace DXWin;

namespace {

// Fixture with one vertical bar on a shown window. The bar spans y 100 to 300 with arrows of 16
// and a thumb of 20, and the tests count on it starting at position 0.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = new TDXWindow(h.system.get(), 0, 0);
        window->SetBounds({0, 0, 800, 600});
        // Track from y 116 to 284 (168 pixels), thumb of 20.
        bar = new TDXScrollBar(window, true, 20, 16);
        bar->SetBounds({100, 100, 116, 300});
        bar->Maximum = 6;
        // Records the position seen inside each callback, so a test can check the order of changes
        // and that no extra one was reported.
        bar->OnChange = [this](TDXControl*) { changes.push_back(bar->Position); };
        window->Show();
        h.system->ProcessPending();
    }
    ToolkitTest::Harness h;
    TDXWindow* window = nullptr;
    TDXScrollBar* bar = nullptr;
    std::vector<int> changes;
};

TEST_F(ScrollBarTest, PartsLieAlongTheBarAndTheThumbFollowsThePosition) {
    EXPECT_EQ(bar->FirstArrowRect(), (TRect{100, 100, 116, 116}));
    EXPECT_EQ(bar->SecondArrowRect(), (TRect{100, 284, 116, 300}));
    EXPECT_EQ(bar->TrackRect(), (TRect{100, 116, 116, 284}));
    struct Case {
        int minimum, maximum, position, thumbTop;
    };
    // The thumb keeps one pixel clear of each arrow, so it travels 168 - 20 - 2 = 146 pixels from
    // y 117. Position 3 of 6 gives 117 + 73 = 190. With a maximum equal to or below the minimum it
    // stays at 117.
    const Case cases[] = {
        {0, 6, 0, 117}, {0, 6, 3, 117 + 3 * 146 / 6}, {0, 6, 6, 117 + 146}, {5, 5, 5, 117}, {3, 2, 3, 117},
    };
    for (const Case& c : cases) {
        bar->Minimum = c.minimum;
        bar->Maximum = c.maximum;
        bar->Position = c.position;
        EXPECT_EQ(bar->ThumbRect(), (TRect{100, c.thumbTop, 116, c.thumbTop + 20})) << c.position;
    }
    TDXScrollBar across(nullptr, false, 10, 12);
    across.SetBounds({0, 0, 100, 8});
    across.Maximum = 4;
    across.Position = 2;
    EXPECT_EQ(across.FirstArrowRect(), (TRect{0, 0, 12, 8}));
    EXPECT_EQ(across.SecondArrowRect(), (TRect{88, 0, 100, 8}));
    // The track from 12 to 88 is 76 long; less the thumb of 10 and two margins that leaves 64.
    // Position 2 of 4 puts the left edge at 13 + 32 = 45.
    EXPECT_EQ(across.ThumbRect(), (TRect{12 + 1 + 2 * 64 / 4, 0, 12 + 1 + 2 * 64 / 4 + 10, 8}));
}

TEST_F(ScrollBarTest, PositionFromPointCoversTheRangeAndItsEnds) {
    struct Case {
        int minimum, maximum, y, expected;
    };
    // The result is not bounded by the maximum: y 273 gives 7, while y 290, further out on the
    // second arrow, gives 6. Points above the track give the minimum, and so does a maximum below
    // the minimum, as in 2..1.
    const Case cases[] = {
        {0, 6, 0, 0},      {0, 6, 106, 0},    {0, 6, 107, 0},   {0, 6, 190, 3},
        {0, 6, 273, 7},  // one past the maximum: UpdatePosition clamps it
        {0, 6, 290, 6},    {5, 5, 200, 5},    {2, 1, 200, 2},  // an empty range divides by nothing
        {0, 100, 200, 57}, // thin steps: the ends shrink by half a thumb
    };
    for (const Case& c : cases) {
        bar->Minimum = c.minimum;
        bar->Maximum = c.maximum;
        EXPECT_EQ(bar->PositionFromPoint(100, c.y), c.expected) << c.minimum << ".." << c.maximum << " y " << c.y;
    }
}

TEST_F(ScrollBarTest, DraggingTheThumbToTheEndGivesTheMaximum) {
    h.MoveMouse(108, 120);
    h.Press(108, 120);
    EXPECT_TRUE(bar->ThumbState & psPressed);
    // The grab offset is the press point less the thumb's top: 120 - 117 = 3.
    EXPECT_EQ(bar->GrabY, 3);
    h.MoveMouse(108, 276, Platform::MK_LBUTTON);
    h.Tick();
    EXPECT_EQ(bar->Position, 6);
    h.MoveMouse(300, 150, Platform::MK_LBUTTON);  // off the bar: the thumb still follows
    h.Tick();
    EXPECT_EQ(bar->Position, 1);
    h.Release(300, 150);
    h.MoveMouse(108, 276);
    h.Tick();
    EXPECT_EQ(bar->Position, 1);
    EXPECT_EQ(changes, (std::vector<int>{6, 1}));
}

TEST_F(ScrollBarTest, AThumbDraggedInAnEmptyRangeStaysAtTheMinimum) {
    bar->Minimum = 4;
    bar->Maximum = 3;
    bar->Position = 4;
    h.MoveMouse(108, 120);
    h.Press(108, 120);
    ASSERT_TRUE(bar->ThumbState & psPressed);
    h.MoveMouse(108, 250, Platform::MK_LBUTTON);
    h.Tick();
    // The pointer went 130 pixels down, but without a range to travel the thumb is still at the
    // top of the track.
    EXPECT_EQ(bar->ThumbRect().top, 117);
}

TEST_F(ScrollBarTest, AHeldArrowStepsOnThePressAndThenEvery20Ticks) {
    h.MoveMouse(108, 290);
    h.Tick();
    h.Press(108, 290);
    EXPECT_EQ(changes, (std::vector<int>{1}));
    h.Tick(19);
    EXPECT_EQ(bar->Position, 1);
    h.Tick();
    EXPECT_EQ(bar->Position, 2);
    h.Tick(20);
    EXPECT_EQ(bar->Position, 3);
    // Sliding off pauses the repeat; coming back steps at once.
    h.MoveMouse(108, 200, Platform::MK_LBUTTON);
    h.Tick(30);
    EXPECT_EQ(bar->Position, 3);
    h.MoveMouse(108, 290, Platform::MK_LBUTTON);
    h.Tick();
    EXPECT_EQ(bar->Position, 4);
    // Sixty ticks are three more repeats, which would lead from 4 to 7. The step past 6 is dropped
    // and reports no change, so 6 occurs once in the list.
    h.Tick(60);
    EXPECT_EQ(bar->Position, 6);  // stops at the maximum
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    h.Release(108, 290);
    h.Tick(40);
    EXPECT_EQ(bar->Position, 6);
    EXPECT_FALSE(bar->SecondArrowState & psPressed);
    EXPECT_TRUE(bar->SecondArrowState & psHot);
}

TEST_F(ScrollBarTest, APressOnTheTrackBesideTheThumbDoesNothing) {
    int parts = 0;
    struct Counting : TDXScrollBar {
        using TDXScrollBar::TDXScrollBar;
        void PartPressed() override { ++*counter; }
        int* counter = nullptr;
    };
    auto* counted = new Counting(window, true, 20, 16);
    counted->counter = &parts;
    counted->SetBounds({200, 100, 216, 300});
    counted->Maximum = 6;
    h.MoveMouse(208, 250);
    // The thumb covers y 117 to 137 here, so y 250 is bare track. The later clicks at 105 and 120
    // hit the first arrow and the thumb, one call each.
    h.Press(208, 250);
    h.Release(208, 250);
    EXPECT_EQ(counted->Position, 0);
    EXPECT_EQ(parts, 0);
    h.ClickAt(208, 105);
    h.ClickAt(208, 120);
    EXPECT_EQ(parts, 2);
}

TEST_F(ScrollBarTest, TheWheelStepsByOneWithinTheRange) {
    h.MoveMouse(108, 200);
    for (int i = 0; i < 8; ++i) h.Wheel(108, 200, -120);
    EXPECT_EQ(bar->Position, 6);
    // A delta of 240 is two notches and is applied as two steps, so the list of changes shows 5
    // and then 4.
    h.Wheel(108, 200, 240);
    EXPECT_EQ(bar->Position, 4);
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 3, 4, 5, 6, 5, 4}));
}

// Fixture with a list of 20-pixel rows, 200 wide, at (100, 100) inside a window at (50, 50). Its
// first row therefore starts at y 150 for the mouse and for drawing, while values such as bar->X
// are relative to the window.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = new TDXWindow(h.system.get(), 0, 0);
        window->SetBounds({50, 50, 750, 550});
        bar = new TDXScrollBar(window, true, 20, 16);
        bar->SetBounds({0, 0, 16, 10});
        list = new TDXListBox(window, 200, 20, bar);
        list->SetPosition(100, 100);
        list->OnDrawItem = [this](Platform::Surface*, const TRect& r, bool hot, bool selected, int index) {
            rows.push_back({r.top, hot, selected, index});
        };
        window->Show();
        h.system->ProcessPending();
    }
    void Fill(int items, int rowsShown) {
        list->ItemCount = items;
        list->Rows = rowsShown;
        // Called after both counts are set, so the layout does not mix a new count with an old
        // one.
        list->UpdateLayout();
    }
    struct Row {
        int top;
        bool hot, selected;
        int index;
        bool operator==(const Row&) const = default;
    };
    ToolkitTest::Harness h;
    TDXWindow* window = nullptr;
    TDXScrollBar* bar = nullptr;
    TDXListBox* list = nullptr;
    std::vector<Row> rows;
};

TEST_F(ListBoxTest, AShortListHasNoBarAndDrawsItsItems) {
    Fill(3, 5);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(list->TopRow, 0);
    // The height follows the five rows, 5 * 20, not the three items.
    EXPECT_EQ(list->Height, 100);
    h.MoveMouse(160, 175);  // over the second row
    h.Render();
    EXPECT_EQ(rows, (std::vector<Row>{{150, false, true, 0}, {170, true, false, 1}, {190, false, false, 2}}));
}

TEST_F(ListBoxTest, ALongListShowsItsBarBesideItAndScrolls) {
    Fill(10, 4);
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->X, 100 + 200 + 1);
    EXPECT_EQ(bar->Y, 100);
    EXPECT_EQ(bar->Height, 80);
    EXPECT_EQ(bar->Width, 16);
    EXPECT_EQ(bar->Minimum, 0);
    EXPECT_EQ(bar->Maximum, 6);
    // The wheel over the list moves the top row one per notch, within 0..6.
    h.MoveMouse(200, 170);
    // One notch is 120, so -600 is five: the top row goes from 0 to 5, and the next five notches
    // are cut off at 10 - 4 = 6.
    const int steps[] = {-120, -120, 120, 120, 120, -600, -600};
    const int tops[] = {1, 2, 1, 0, 0, 5, 6};
    for (int i = 0; i < 7; ++i) {
        h.Wheel(200, 170, steps[i]);
        EXPECT_EQ(list->TopRow, tops[i]) << i;
    }
    // The list takes the bar's position as its top row each tick.
    bar->Position = 3;
    h.Tick();
    EXPECT_EQ(list->TopRow, 3);
    rows.clear();
    h.Render();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.front().index, 3);
    EXPECT_EQ(rows.back().index, 6);
}

TEST_F(ListBoxTest, APressSelectsTheItemUnderIt) {
    Fill(10, 4);
    list->TopRow = 2;
    // The list copies the bar's position on a tick, so setting TopRow alone would be undone.
    bar->Position = 2;
    h.ClickAt(160, 195);  // third row
    // (195 - 150) / 20 is row 2, and the top row of 2 makes that item 4.
    EXPECT_EQ(list->Selected, 4);
    h.ClickAt(160, 260);  // below the rows: nothing
    EXPECT_EQ(list->Selected, 4);
    // ItemAt takes coordinates relative to the list: four rows of 20 end at y 79, and 80 is
    // already outside.
    EXPECT_EQ(list->ItemAt(10, 79), 5);
    EXPECT_EQ(list->ItemAt(10, 80), -1);
    EXPECT_EQ(list->ItemAt(-1, 10), -1);
    Fill(3, 4);
    EXPECT_EQ(list->ItemAt(10, 65), -1);  // a row without an item
}

TEST_F(ListBoxTest, TheSelectionStaysValidAsTheItemsChange) {
    Fill(10, 4);
    list->Selected = 9;
    list->TopRow = 6;
    Fill(5, 4);
    // The selection falls back to the last item, 4, and the top row to 5 - 4 = 1, which keeps all
    // four rows filled.
    EXPECT_EQ(list->Selected, 4);
    EXPECT_EQ(list->TopRow, 1);
    Fill(0, 4);
    EXPECT_EQ(list->Selected, -1);
    EXPECT_FALSE(bar->IsVisible());
    Fill(7, 4);
    // The empty list left the selection at -1; once there are items again, the first one is
    // selected.
    EXPECT_EQ(list->Selected, 0);
    EXPECT_TRUE(bar->IsVisible());
}

TEST_F(ListBoxTest, HidingOrDisablingTheListDoesTheSameToItsBar) {
    // Ten items in four rows make the bar visible to begin with, which the checks below need.
    Fill(10, 4);
    list->Disable();
    EXPECT_FALSE(bar->IsEnabled());
    EXPECT_TRUE(bar->IsVisible());
    list->Enable();
    EXPECT_TRUE(bar->IsEnabled());
    list->Hide();
    EXPECT_FALSE(bar->IsVisible());
    list->Show();
    EXPECT_TRUE(bar->IsVisible());
}

}  // namespace
