// The book window's frames while it opens and closes in game time, and the part of it that
// page content may use.
#include <gtest/gtest.h>

#include "common/toolkit_harness.h"
#include "widgets/book_window.h"
#include "game_widgets_fixture.h"

using namespace Main;

namespace {

// The times stand on both sides of each threshold. Opening changes frame at 150, 200 and 250 ms
// and is finished with the last change. Closing starts at the half-open frame, changes at 50 and
// 100 ms, and then holds the closed cover until 200 ms before it is finished.
TEST(BookStep, FramesByElapsedTime) {
    struct Case {
        int32_t state, elapsed, frame;
        bool finished;
    } cases[] = {
        {bsOpening, 0, bfClosed, false},    {bsOpening, 149, bfClosed, false}, {bsOpening, 150, bfOpening, false},
        {bsOpening, 199, bfOpening, false}, {bsOpening, 200, bfHalfOpen, false}, {bsOpening, 249, bfHalfOpen, false},
        {bsOpening, 250, bfOpen, true},     {bsClosing, 0, bfHalfOpen, false}, {bsClosing, 49, bfHalfOpen, false},
        {bsClosing, 50, bfOpening, false},  {bsClosing, 99, bfOpening, false}, {bsClosing, 100, bfClosed, false},
        {bsClosing, 199, bfClosed, false},  {bsClosing, 200, bfClosed, true},
    };
    for (const Case& c : cases) {
        TBookStep step = BookStep(c.state, c.elapsed);
        EXPECT_EQ(step.frame, c.frame) << c.state << " at " << c.elapsed;
        EXPECT_EQ(step.finished, c.finished) << c.state << " at " << c.elapsed;
    }
}

class BookWindowTest : public ::testing::Test {
protected:
    // The frame after each of n ticks of 10 ms.
    std::vector<int> Frames(TBookWindow& book, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            h.Tick();
            // -1 stands for a hidden window, whose frame no longer matters.
            out.push_back(book.IsVisible() ? book.Frame : -1);
        }
        return out;
    }
    // Declared before the harness and so destroyed after it, which keeps the definitions alive
    // while the harness takes its windows down.
    WidgetTest::Definitions defs;
    ToolkitTest::Harness h;
};

TEST_F(BookWindowTest, OpensInFourFramesAndClosesInThreeThenHides) {
    auto* book = new TBookWindow(h.system.get(), DXWin::wfCentered);
    EXPECT_EQ(book->Width, 568);
    EXPECT_EQ(book->Height, 456);
    book->Show();
    // Centred on a screen of 800 x 600: (800 - 568) / 2 = 116 and (600 - 456) / 2 = 72.
    EXPECT_EQ(book->X, 116);
    EXPECT_EQ(book->Y, 72);
    // The first entry is taken at 10 ms, so the 15th, at 150 ms, is the first to show frame 1, and
    // the 25th, at 250 ms, the first to show frame 3.
    EXPECT_EQ(Frames(*book, 27), std::vector<int>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2,
                                                    2, 2, 2, 3, 3, 3}));
    EXPECT_EQ(book->AnimationState, bsIdle);
    book->Hide();
    // Frame 1 comes with the fifth tick, at 50 ms, frame 0 with the tenth, and the window is
    // hidden with the twentieth, at 200 ms.
    EXPECT_EQ(Frames(*book, 21),
              std::vector<int>({2, 2, 2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1}));
    // Hiding does not take the window out of the system's list.
    EXPECT_EQ(h.system->Windows.IndexOf(book), 0);
}

TEST_F(BookWindowTest, HidingWhileOpeningClosesFromHalfOpenAndShowingWhileClosingChangesNothing) {
    auto* book = new TBookWindow(h.system.get(), 0);
    book->Show();
    Frames(*book, 5);
    EXPECT_EQ(book->Frame, bfClosed);
    book->Hide();
    // Closing runs its own sequence from the start, so the book jumps to half open although only
    // the closed cover had been seen.
    EXPECT_EQ(Frames(*book, 1), std::vector<int>({2}));
    book->Show();
    EXPECT_EQ(book->AnimationState, bsClosing);
    // With the tick above this makes 210 ms, past the 200 that closing takes.
    Frames(*book, 20);
    EXPECT_FALSE(book->IsVisible());
}

TEST_F(BookWindowTest, VisibleRectByFrameAndSizeKeptToTheBook) {
    auto* book = new TBookWindow(h.system.get(), 0);
    book->SetPosition(100, 50);
    struct Case {
        int frame;
        TRect rect;
    } cases[] = {{bfClosed, {}}, {bfOpening, {}}, {bfHalfOpen, {384, 50, 668, 506}}, {bfOpen, {100, 50, 668, 506}}};
    for (const Case& c : cases) {
        book->Frame = c.frame;
        // Filled with other values first, so that an empty result must have been written by the
        // call.
        TRect r{1, 2, 3, 4};
        book->GetVisibleRect(r);
        EXPECT_EQ(r, c.rect) << c.frame;
    }
    book->Show();
    // The size is read only after a tick, so the book may restore it at once or during its update.
    book->SetSize(10, 10);
    h.Tick();
    EXPECT_EQ(book->Width, 568);
    EXPECT_EQ(book->Height, 456);
}

TEST_F(BookWindowTest, BookIsPaintedOverItsChildrenInTheCurrentFrame) {
    // Each frame has one colour, so a single pixel tells which frame was painted.
    defs.SetInterfaceSprite(kBookSprite, WidgetTest::SolidSprite(40, 30, {0x1111, 0x2222, 0x3333, 0x4444}));
    TBookWindow book(nullptr, 0);
    EXPECT_EQ(book.Width, 40);
    auto* child = new DXWin::TDXControl(&book, &book, DXWin::cfVisible | DXWin::cfEnabled);
    child->SetBounds({0, 0, 10, 10});
    child->OnDraw = [](Platform::Surface* s, const TRect&) {
        // The child marks a pixel inside the book; it would still show if children were painted
        // last.
        uint16_t v = 0x7777;
        std::memcpy(s->PixelAt(5, 5), &v, 2);
    };
    auto s = WidgetTest::FilledSurface(50, 40, 0);
    book.Frame = bfHalfOpen;
    book.Draw(s.get(), book.GetScreenRect());
    EXPECT_EQ(WidgetTest::PixelOf(*s, 5, 5), 0x3333);
    // Outside the 40 x 30 book, so the surface keeps its fill.
    EXPECT_EQ(WidgetTest::PixelOf(*s, 45, 35), 0);
}

TEST_F(BookWindowTest, FreedWhenClosedLeavesTheWindowSystem) {
    auto* book = new TBookWindow(h.system.get(), 0);
    book->FreeWhenClosed = true;
    book->Show();
    h.Tick(30);
    book->Hide();
    h.Tick(25);
    // The book has freed itself by now, so the pointer must not be used any more; only the system
    // is asked.
    EXPECT_EQ(h.system->Windows.Count(), 0);
    EXPECT_EQ(h.system->ActiveWindow, nullptr);
}

}  // namespace
