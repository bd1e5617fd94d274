// The briefing window: its markup as laid out on the page, the markup's errors, the rise of the
// text and the ways it closes.
#include <gtest/gtest.h>

#include "common/toolkit_harness.h"
#include "widgets/briefing.h"
#include "engine/pixel_rows.h"
#include "foundation/tokens.h"
#include "game_widgets_fixture.h"
#include "platform/exceptions.h"
#include "platform/messages.h"

using namespace Main;

namespace {

// A laid-out run of text flattened to plain values, so that whole pages can be compared with a
// list and printed when they differ.
struct Node {
    std::string text;
    int font;  // 6 normal, 7 bold, 8 italic
    uint32_t color;
    int x, y;
    bool operator==(const Node&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Node& n) {
    return o << "{\"" << n.text << "\", " << n.font << ", " << std::hex << n.color << std::dec << ", " << n.x << ", "
             << n.y << "}";
}

class BriefingTest : public ::testing::Test {
protected:
    // Lays the text out in a window without a window system and copies the nodes before that
    // window is destroyed with them.
    std::vector<Node> LaidOut(const std::string& text) {
        TScenarioBookWindow w(nullptr, 0);
        w.SetText("", text);
        std::vector<Node> out;
        for (const Gfx::TColorTextNode* n : w.Body) {
            // Layout may leave nodes without text, which draw nothing and would only clutter the
            // expected lists.
            if (n->Text.empty()) continue;
            // Fonts are told apart by address; 0 means that the node uses none of the three.
            int font = n->Font == &defs.Font(6) ? 6 : n->Font == &defs.Font(7) ? 7 : n->Font == &defs.Font(8) ? 8 : 0;
            out.push_back({n->Text, font, n->Color, n->X, n->Y});
        }
        return out;
    }
    std::string ErrorOf(const std::string& text) {
        TScenarioBookWindow w(nullptr, 0);
        try {
            w.SetText("", text);
        } catch (const std::exception& e) {
            return e.what();
        }
        // In brackets, so that a missing error cannot be taken for a message.
        return "(none)";
    }
    WidgetTest::Definitions defs;  // fonts 6, 7, 8: 6, 7 and 8 pixels a character
};

TEST_F(BriefingTest, MarkupLaidOutOnThePage) {
    const uint32_t red = Gfx::PackRGB565(0xFF0000);
    EXPECT_EQ(red, 0xF800u);
    // The x positions follow from the character widths. "Hello" and a space in font 6 take 36
    // pixels, so "brave" starts there; its five characters of 7 put the comma at 71, and the comma
    // with its space puts "world" at 83.
    struct Case {
        const char* text;
        std::vector<Node> nodes;
    } cases[] = {
        {"Hello <B>brave<N>, world",
         {{"Hello", 6, 0, 0, 0}, {"brave", 7, 0, 36, 0}, {",", 6, 0, 71, 0}, {"world", 6, 0, 83, 0}}},
        {"<RGB(255,0,0)>Red", {{"Red", 6, 0xF800, 0, 0}}},
        {"<I>a<RGB(0,0,255)>b<N>c", {{"a", 8, 0, 0, 0}, {"b", 8, 0x001F, 8, 0}, {"c", 6, 0x001F, 16, 0}}},
        // Anything else that starts with '<' loses three characters, font and colour unchanged.
        {"<B>x<X>abc", {{"x", 7, 0, 0, 0}, {"abc", 7, 0, 7, 0}}},
        {"<b>lower", {{"lower", 6, 0, 0, 0}}},  // tags are upper case
        {"one\ntwo", {{"one", 6, 0, 0, 0}, {"two", 6, 0, 0, 10}}},
        // Markup at the very end of the text is not read past its end.
        {"end<", {{"end", 6, 0, 0, 0}}},
        {"end<X", {{"end", 6, 0, 0, 0}}},
        {"end<B", {{"end", 6, 0, 0, 0}}},
        {"<", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(LaidOut(c.text), c.nodes) << c.text;

    // Runs in the normal, bold and normal font on one line.
    std::vector<Node> runs = LaidOut("Hello <B>brave<N> world");
    // The spaces at the font changes make no runs of their own.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].font, 6);
    EXPECT_EQ(runs[1].font, 7);
    EXPECT_EQ(runs[2].font, 6);
    for (const Node& n : runs) EXPECT_EQ(n.y, 0);
}

TEST_F(BriefingTest, MalformedColourTagsRaiseAndKeepWhatCameBefore) {
    EXPECT_EQ(ErrorOf("<RGB(255,0)>x"), "ColorText error: too few parameters in RGB(,,)!");
    EXPECT_EQ(ErrorOf("<RGB(255)>x"), "ColorText error: too few parameters in RGB(,,)!");
    EXPECT_EQ(ErrorOf("<RGB(1,2,3"), "ColorText error: '>' not found!");
    EXPECT_EQ(ErrorOf("<RGB("), "ColorText error: '>' not found!");
    TScenarioBookWindow w(nullptr, 0);
    // A parameter that is no number fails in the conversion, with an exception type of its own and
    // not the markup's message.
    EXPECT_THROW(w.SetText("", "<RGB(1,x,3)>a"), Platform::EConvertError);
    TScenarioBookWindow kept(nullptr, 0);
    EXPECT_ANY_THROW(kept.SetText("", "before<RGB(1,2)>after"));
    // The text is added as it is parsed, so the run before the bad tag is already in the body when
    // the exception leaves SetText.
    ASSERT_EQ(kept.Body.Count(), 1);
    EXPECT_EQ(kept.Body[0]->Text, "before");
}

TEST_F(BriefingTest, ClosesWhenTitleAndBodyHaveRisenOutOfTheRectangle) {
    TScenarioBookWindow w(nullptr, DXWin::wfModal);
    // Title: one line of font 7 plus a cell, 40; body: ten lines of font 6, 100.
    w.SetText("Title", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    EXPECT_EQ(w.TitleHeight, 40);
    EXPECT_EQ(w.BodyHeight, 100);
    EXPECT_EQ(w.ScrollOffset, 455);
    w.Show();
    // 5949 updates, one short of the closing one. The text rises one pixel in ten updates, so it
    // has moved by 594.
    for (int t = 1; t < 5950; ++t) w.Update();
    EXPECT_EQ(w.ScrollOffset, 455 - 594);
    EXPECT_FALSE(w.CloseFlag);
    // The 5950th update brings the offset to 455 - 595 = -140, exactly the 40 of the title and the
    // 100 of the body above the rectangle's top.
    w.Update();
    EXPECT_TRUE(w.CloseFlag);
    EXPECT_EQ(w.ModalResult, 1);
}

TEST_F(BriefingTest, TitleIsWrappedToTheRectangle) {
    TScenarioBookWindow w(nullptr, 0);
    w.SetText(std::string(30, 'a') + " " + std::string(30, 'b'), "");  // 210 + 7 + 210 > 330
    // The space at the break is replaced by the line end and not kept beside it.
    EXPECT_EQ(w.Title, std::string(30, 'a') + "\r" + std::string(30, 'b'));
    // Two lines of 20 and the extra cell of 20; a title of one line takes 40.
    EXPECT_EQ(w.TitleHeight, 60);
}

// Key and mouse tests need a window system to carry the input, which the layout tests do without.
class BriefingKeysTest : public ::testing::Test {
protected:
    WidgetTest::Definitions defs;
    ToolkitTest::Harness h;
};

TEST_F(BriefingKeysTest, EscEnterSpaceAndClicksCloseButNotWithAModifier) {
    struct Case {
        int key;
        int modifier;  // 0: none
        bool closes;
    } cases[] = {
        {Platform::VK_RETURN, 0, true},  {Platform::VK_ESCAPE, 0, true},
        {Platform::VK_SPACE, 0, true},   {Platform::VK_RETURN, Platform::VK_SHIFT, false},
        {Platform::VK_SPACE, Platform::VK_CONTROL, false}, {'A', 0, false},
    };
    for (const Case& c : cases) {
        auto* w = new TScenarioBookWindow(h.system.get(), DXWin::wfModal);
        w->SetText("T", "text");
        w->Show();
        h.Tick();
        // Keys are meant for the active window; without this check a case that expects no closing
        // could pass because the key never arrived.
        ASSERT_EQ(h.system->ActiveWindow, w);
        // The modifier is held from before the key goes down until after it comes up, so it counts
        // whichever of the two events closes the window.
        if (c.modifier) h.KeyDown(c.modifier);
        h.KeyDown(c.key);
        h.KeyUp(c.key);
        if (c.modifier) h.KeyUp(c.modifier);
        EXPECT_EQ(w->CloseFlag, c.closes) << c.key << "+" << c.modifier;
        EXPECT_EQ(w->ModalResult, c.closes ? 1 : 0) << c.key << "+" << c.modifier;
        // Deleted in each round so that the next window becomes the active one.
        delete w;
    }
    auto* w = new TScenarioBookWindow(h.system.get(), DXWin::wfModal);
    // Shown without any text: a click has to close even an empty briefing.
    w->Show();
    h.Tick();
    h.ClickAt(400, 300);
    EXPECT_TRUE(w->CloseFlag);
    EXPECT_EQ(w->ModalResult, 1);
    delete w;
}

}  // namespace
