// The yes/no and info dialogs: their sizes and button places, their answers by click and by
// key, and a dialog deleted after its modal run.
#include <gtest/gtest.h>

#include "common/toolkit_harness.h"
#include "widgets/game_label.h"
#include "widgets/message_dialog.h"
#include "widgets/text_button.h"
#include "game_widgets_fixture.h"
#include "platform/messages.h"

using namespace Main;
using WidgetTest::CountNot;

namespace {

class MessageDialogTest : public ::testing::Test {
protected:
    // A centred point of a control, read when the script runs (the dialog is placed by then).
    static std::function<void()> ClickOn(ToolkitTest::Harness& h, DXWin::TDXControl* c) {
        return [&h, c] {
            TRect r = c->GetScreenRect();
            h.PostClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        };
    }
    WidgetTest::Definitions defs;  // font 3 five pixels a character, font 4 six
    ToolkitTest::Harness h;
};

TEST_F(MessageDialogTest, YesNoWidthFollowsTheQuestionUpTo572) {
    auto* d = new THorizYesNoDialog(h.system.get());
    const int bw = d->YesButton->Width;
    EXPECT_EQ(bw, 3 * 6 + 1);  // "Áno" in font 4, plus one
    EXPECT_EQ(d->YesButton->Height, 13);
    d->SetText(std::string(20, 'q'));  // 100 pixels in font 3
    EXPECT_EQ(d->Width, 200);
    d->SetText(std::string(40, 'q'));  // 200 pixels
    EXPECT_EQ(d->Width, 300);
    EXPECT_EQ(d->YesButton->X, 150 - bw - 50);
    EXPECT_EQ(d->NoButton->X, 200);
    EXPECT_EQ(d->YesButton->Y, 100 - 13 - 30);
    d->SetText(std::string(160, 'q'));  // 800 pixels
    EXPECT_EQ(d->Width, 572);
}

TEST_F(MessageDialogTest, QuestionWiderThanTheWindowIsNotDrawn) {
    auto* d = new THorizYesNoDialog(h.system.get());
    d->UnrolledLength = 400;
    auto middle = [&] {
        auto s = WidgetTest::FilledSurface(800, 600, 0xFFFF);
        d->Draw(s.get(), d->GetScreenRect());
        return CountNot(*s, {d->X, d->Y + 40, d->X + d->Width, d->Y + 56}, 0xFFFF);
    };
    d->SetText(std::string(40, 'q'));
    EXPECT_EQ(middle(), 40 * 6 * 12);  // drawn in font 4: 40 cells of 6 x 12, black
    d->SetText(std::string(160, 'q'));
    EXPECT_EQ(middle(), 0);
}

TEST_F(MessageDialogTest, ButtonsAndMessageShowOnlyInTheUnrolledBand) {
    auto* question = new THorizYesNoDialog(h.system.get());
    question->SetText(std::string(40, 'q'));  // 300 pixels wide
    auto* info = new THorizInfoDialog(h.system.get());
    info->SetText(std::string(16, 'm'));  // 96 pixels of text in a 296-pixel window
    auto inkOf = [](DXWin::TDXWindow& w, DXWin::TDXControl& c) {
        auto s = WidgetTest::FilledSurface(800, 600, 0xFFFF);
        w.Draw(s.get(), w.GetScreenRect());
        return CountNot(*s, c.GetScreenRect(), 0xFFFF);
    };
    question->Show();
    info->Show();
    h.Tick();
    TRect band;
    question->GetVisibleRect(band);
    for (TTextButton* b : {question->YesButton, question->NoButton}) {
        EXPECT_TRUE(b->UseClipRect);
        EXPECT_EQ(b->ClipRect, band);
    }
    // The band is still narrow around the middle: the buttons and the text beside it do not show.
    EXPECT_LT(band.Width(), 50);
    EXPECT_EQ(inkOf(*question, *question->YesButton), 0);
    EXPECT_EQ(inkOf(*question, *question->NoButton), 0);
    TRect clip;
    info->MessageLabel->ClipProvider(clip);
    info->GetVisibleRect(band);
    EXPECT_EQ(clip, band);
    EXPECT_LT(inkOf(*info, *info->MessageLabel), 96 * 12);
    h.Tick(60);
    EXPECT_GT(inkOf(*question, *question->YesButton), 0);
    EXPECT_GT(inkOf(*question, *question->NoButton), 0);
    EXPECT_EQ(inkOf(*info, *info->MessageLabel), 96 * 12);  // font 4 fills its cells
}

TEST_F(MessageDialogTest, AnswersByClickAndByKey) {
    struct Case {
        const char* how;
        int32_t result;
    } cases[] = {{"yes", mrYes}, {"no", mrNo}, {"enter", mrYes}, {"esc", mrNo}};
    for (const Case& c : cases) {
        defs.sounds.clear();
        auto* d = new THorizYesNoDialog(h.system.get());
        d->SetText("Ukon\xE8i\x9D kolo?");
        const std::string how = c.how;
        if (how == "yes") h.script.push_back(ClickOn(h, d->YesButton));
        if (how == "no") h.script.push_back(ClickOn(h, d->NoButton));
        if (how == "enter") h.script.push_back([&] { h.PostChar(13); });
        if (how == "esc") h.script.push_back([&] { h.PostChar(27); });
        EXPECT_EQ(d->ShowModal(false), c.result) << how;
        // Still rolling up: it hides itself when the parchment is closed.
        EXPECT_TRUE(d->IsVisible()) << how;
        // Enter and Esc click the buttons, with their sound.
        EXPECT_EQ(defs.sounds, std::vector<int>({isScrollOpen, isClick, isScrollClose})) << how;
        h.Tick(200);
        EXPECT_FALSE(d->IsVisible()) << how;
        delete d;
    }
}

TEST_F(MessageDialogTest, InfoDialogClosesOnAClickOnItsTextOrAroundIt) {
    for (bool onText : {true, false}) {
        auto* d = new THorizInfoDialog(h.system.get());
        d->SetText("Toto spojenie nie je nain\x9Atalovan\xE9.");
        h.script.push_back([this, d, onText] {
            TRect r = d->GetScreenRect();
            TRect t = d->MessageLabel->GetScreenRect();
            if (onText)
                h.PostClick(t.left + 2, t.top + 2);
            else
                h.PostClick(r.left + 5, r.bottom - 5);
        });
        EXPECT_EQ(d->ShowModal(false), mrInfoClosed) << onText;
        delete d;
    }
}

TEST_F(MessageDialogTest, InfoTextIsCentredAndLongLinesStayInsideTheWindow) {
    auto* d = new THorizInfoDialog(h.system.get());
    d->SetText("short");
    EXPECT_EQ(d->Width, 30 + 200);
    EXPECT_EQ(d->MessageLabel->X, 100);
    EXPECT_EQ(d->MessageLabel->Y, 50 - 6);
    EXPECT_EQ(d->MessageLabel->Height, 12);

    // Far longer than the 400-pixel parchment: wrapped so that the window, text and margins
    // included, is no wider than the parchment, and no line runs past its edge.
    std::string longText;
    for (int i = 0; i < 30; ++i) longText += "word ";
    d->SetText(longText);
    d->Show();
    h.Tick();
    EXPECT_LE(d->Width, 400);
    EXPECT_LE(d->MessageLabel->X + d->MessageLabel->Width, d->Width);
    EXPECT_GT(d->MessageLabel->Height, 12);
}

TEST_F(MessageDialogTest, DeletedAfterItsModalRunItLeavesNoActiveWindowBehind) {
    auto* below = new DXWin::TDXWindow(h.system.get(), 0, 0);
    below->SetBounds({0, 0, 800, 600});
    below->Show();
    h.Tick();
    ASSERT_EQ(h.system->ActiveWindow, below);

    auto* d = new THorizYesNoDialog(h.system.get());
    d->SetText("?");
    h.script.push_back([&] { h.PostChar(13); });
    EXPECT_EQ(d->ShowModal(false), mrYes);
    // Deleted at once, while still visible, modal and active during its roll-up.
    EXPECT_EQ(h.system->ActiveWindow, d);
    delete d;
    EXPECT_NE(h.system->ActiveWindow, d);
    EXPECT_EQ(h.system->Windows.IndexOf(d), -1);
    // Routing, ticking and drawing go on without it.
    h.ClickAt(400, 300);
    h.Char(13);
    h.Tick(5);
    h.Render();
    EXPECT_EQ(h.system->ActiveWindow, below);
}

TEST_F(MessageDialogTest, AskedAndDeletedFromAHandlerWhileItsMessageIsStillRouted) {
    // The end-turn button's way: a button asks the question and deletes the dialog before its
    // message has been carried to the windows below. A right release reaches every window.
    auto* panel = new DXWin::TDXWindow(h.system.get(), 0, 0);
    panel->SetBounds({0, 500, 800, 600});
    auto* endTurn = new TTextButton(panel, panel);
    endTurn->SetBounds({10, 10, 110, 30});  // inside the panel
    auto* behind = new DXWin::TDXWindow(h.system.get(), DXWin::wfBackground, 0);
    behind->SetBounds({0, 0, 800, 600});
    int behindReleases = 0, answers = 0;
    behind->OnMouseUp = [&](int button, uint32_t, int, int) { behindReleases += button == DXWin::mbRight; };
    endTurn->OnMouseUp = [&](int button, uint32_t, int, int) {
        if (button != DXWin::mbRight) return;
        auto* d = new THorizYesNoDialog(h.system.get());
        d->SetText("Ukon\xE8i\x9D kolo?");
        h.script.push_back([&] { h.PostChar(13); });
        if (d->ShowModal(false) == mrYes) ++answers;
        delete d;
    };
    behind->Show();
    panel->Show();
    h.Tick();
    h.MoveMouse(20, 520);
    h.Press(20, 520, 1);
    h.Release(20, 520, 1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(behindReleases, 1);
    EXPECT_EQ(h.system->Windows.Count(), 2);
    h.Tick(30);
    h.Render();
    EXPECT_NE(h.system->ActiveWindow, nullptr);
}

}  // namespace
