// "credits.txt" read by its parser, and the credits window on the sample data: scrolling, the
// pictures changing, the end of the text, and the keys and the click that end it.
#include <gtest/gtest.h>

#include <string>

#include "common/error_message.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/window_system.h"
#include "frontend/credits_window.h"
#include "platform/messages.h"
#include "platform/stream.h"
#include "support/frontend_fixture.h"

using namespace Main;

namespace {

// Runs the parser over the bytes of the text held in memory and hands back its error message, or
// "(no error)" when the parse succeeds; the cases below compare against that literal.
std::string Read(const std::string& text, TCreditsText& out) {
    Platform::MemoryStream s(std::vector<uint8_t>(text.begin(), text.end()));
    return TestSupport::MessageOf([&] { ReadCreditsText(s, out); });
}

}  // namespace

TEST(CreditsText, ReadsPicturesAndLinesUpToTheEnd) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
        std::vector<int32_t> ids;
        std::vector<std::string> lines;
    };
    std::string manyLines = "0\r\n";
    for (int i = 0; i < 1100; ++i) manyLines += "L" + std::to_string(i) + "\r\n";
    // A text is a picture count, that many IDs, then the lines up to an end mark in either case.
    // Lines are split at blanks unless quoted, so the single row in the first case gives four of
    // them: "<2>Thornvale", "-", "<1>Autori" and "x". A ";" or "#" drops the rest of its row.
    const Case cases[] = {
        {"pictures and lines", "2 201 0 ; the pictures\r\n\"<2>Thornvale\" - \"<1>Autori\" x\r\n<end>\r\n", "(no error)",
         {201, 0}, {"<2>Thornvale", "-", "<1>Autori", "x"}},
        {"no pictures", "0\r\nA\r\n<End>\r\nB\r\n", "(no error)", {}, {"A"}},
        {"the end in capitals", "0 A <END> B\r\n", "(no error)", {}, {"A"}},
        {"comments between lines", "0\r\n# a note\r\nA ; more\r\nB\r\n<end>\r\n", "(no error)", {}, {"A", "B"}},
        {"no end before the file ends", "1 5 A B", "Stream read error", {}, {}},
        {"a count that is no number", "two 1 2 A <end>\r\n", "'two' is not a valid integer value", {}, {}},
        {"an ID that is no number", "1 x A <end>\r\n", "'x' is not a valid integer value", {}, {}},
        {"a negative count", "-1 A <end>\r\n", "Invalid data.", {}, {}},
        {"more pictures than the file holds", "99999 1 2 <end>\r\n", "Invalid data.", {}, {}},
    };
    for (const Case& c : cases) {
        TCreditsText out;
        EXPECT_EQ(Read(c.text, out), c.error) << c.name;
        // After a failed parse only the message is checked; what is left in the output is not, so
        // the empty lists in those cases stand for nothing.
        if (c.error != "(no error)") continue;
        EXPECT_EQ(out.BackgroundIDs, c.ids) << c.name;
        EXPECT_EQ(out.Lines, c.lines) << c.name;
    }

    TCreditsText out;
    ASSERT_EQ(Read(manyLines, out), "(no error)") << "1,100 lines without an end";
    // The parser stops at 1024 lines, L0 to L1023, and drops the other 76 without an error. It
    // never gets as far as the missing end mark, which in a shorter text gives "Stream read
    // error".
    ASSERT_EQ(out.Lines.size(), 1024u);
    EXPECT_EQ(out.Lines.back(), "L1023");

    // The output still holds the 1024 lines of the previous read, so finding the new text at index
    // 0 also shows that a read replaces the old lines instead of appending to them.
    ASSERT_EQ(Read("0 \"" + std::string(200, 'w') + "\" <end>\r\n", out), "(no error)");
    EXPECT_EQ(out.Lines[0], std::string(127, 'w')) << "a line keeps 127 characters";
}

TEST(CreditsText, PrefixesChooseTheFontAndADashIsAnEmptyLine) {
    struct Case {
        std::string line;
        int font;
        std::string text;
        bool empty;
    };
    // A prefix counts only at the very start of a line, and font 1 is the default. Only a lone "-"
    // sets the Empty flag: "<1>" also ends up with no text, yet is not flagged.
    const Case cases[] = {
        {"-", 1, "", true},
        {"<1>Programovanie", 1, "Programovanie", false},
        {"<2>Thornvale", 2, "Thornvale", false},
        {"<1>", 1, "", false},                   // drawn as an empty text in the first font
        {"<3>Tretí", 1, "<3>Tretí", false},      // not a prefix: drawn whole
        {"Tím <2>", 1, "Tím <2>", false},
        {"--", 1, "--", false},
    };
    for (const Case& c : cases) {
        TCreditsLine shown = CreditsLineOf(c.line);
        EXPECT_EQ(shown.Empty, c.empty) << c.line;
        EXPECT_EQ(shown.Font, c.font) << c.line;
        EXPECT_EQ(shown.Text, c.text) << c.line;
    }
}

namespace {

class CreditsWindowTest : public FrontendTest::Fixture {
protected:
    // Pictures and lines are already loaded once the window is constructed, so a test can examine
    // them before calling Run.
    CreditsWindowTest() { credits = new TCreditsWindow(h.system.get()); }
    TCreditsWindow* credits = nullptr;
};

}  // namespace

TEST_F(CreditsWindowTest, ScrollsAPixelEveryFiveTicksThroughThePicturesAndEndsWithTheText) {
    ASSERT_EQ(credits->Backgrounds.size(), 3u) << "the sample credits name three pictures";
    const size_t lines = credits->Lines.size();
    ASSERT_GT(lines, 10u);
    std::vector<Gfx::TSprite*> pictures;
    for (const auto& b : credits->Backgrounds) {
        ASSERT_TRUE(b.Sprite);
        pictures.push_back(b.Sprite);
    }
    Gfx::TSprite* cursorDuring = nullptr;
    std::vector<int> scrolls;
    std::vector<Gfx::TSprite*> shown;
    // Looks at the window, then moves the text on to just before the next point of interest:
    // each picture lasts 240 pixels, and the third is followed by the first again.
    const int needed = 587 + 31 * int(lines);
    // Pairs on either side of 240, 480 and 720, ten pixels clear of each border so that the couple
    // of pixels scrolled before the next look cannot cross it. The last jump leaves 20 pixels to
    // be scrolled normally, so the end is reached by itself.
    std::vector<int> jumps = {230, 250, 470, 490, 710, 730, needed - 20};
    // Records first and jumps afterwards, so look number i sees the effect of jump i - 1. The
    // function is captured by reference to schedule itself again, and must therefore outlive Run.
    std::function<void()> look = [&] {
        Render();
        scrolls.push_back(credits->Scroll);
        shown.push_back(credits->CurrentBackground);
        cursorDuring = h.system->ForcedCursor;
        if (scrolls.size() == 1) Shot("credits-start");
        if (scrolls.size() == 3) Shot("credits-second-picture");
        if (!jumps.empty()) {
            credits->Scroll = jumps.front();
            jumps.erase(jumps.begin());
        }
        // The cap of 30 looks keeps the rescheduling from going on forever if the window fails to
        // close.
        if (credits->IsVisible() && scrolls.size() < 30) At(100, look);
    };
    // Has to be scheduled before Run, which returns only when the credits are over.
    At(1000, look);
    const int32_t start = h.app->TickCount;
    credits->Run();
    const int32_t ticks = h.app->TickCount - start;
    // A pixel every five ticks: 20 in the first second.
    ASSERT_GE(scrolls.size(), 8u);
    EXPECT_NEAR(scrolls[0], 20, 1);
    // Before and after each jump across a picture's end: the picture of (scroll / 240) mod 3.
    for (size_t i = 0; i < scrolls.size(); ++i)
        EXPECT_EQ(shown[i], pictures[size_t(scrolls[i] / 240) % 3]) << "scroll " << scrolls[i];
    // Look 6 follows the jump to 730, and 730 / 240 = 3, which wraps to picture 0; look 5 follows
    // the jump to 710, still in picture 2.
    EXPECT_EQ(shown[6], pictures[0]) << "after the third picture the first comes again";
    EXPECT_EQ(shown[5], pictures[2]);
    // The last line has left when 600 - scroll + 31 x lines < 14.
    EXPECT_GE(credits->Scroll, needed);
    EXPECT_LE(credits->Scroll, needed + 1);
    // A loose bound: 20 pixels a second at five ticks each make 100 ticks a second, so this allows
    // a minute for a run the jumps cut to a few seconds.
    EXPECT_LT(ticks, 6000);
    EXPECT_EQ(credits->ModalResult, 1);
    EXPECT_FALSE(credits->IsVisible());
    EXPECT_EQ(cursorDuring, Data2::MainData->CursorSprites[Data2::msWaitCursor]);
    EXPECT_EQ(h.system->ForcedCursor, nullptr) << "the forced cursor is cleared afterwards";
}

TEST_F(CreditsWindowTest, EscapeOrAClickEndsItAtOnceAndOtherKeysDoNot) {
    struct Case {
        const char* name;
        std::function<void()> send;
        bool ends;
    };
    const Case cases[] = {
        {"escape", [&] { h.backend->PostMessage(Platform::WM_KEYDOWN, Platform::VK_ESCAPE, 0); }, true},
        {"left click", [&] { h.PostClick(400, 300); }, true},
        {"space", [&] { h.backend->PostMessage(Platform::WM_KEYDOWN, Platform::VK_SPACE, 0); }, false},
        {"enter", [&] { h.backend->PostMessage(Platform::WM_KEYDOWN, Platform::VK_RETURN, 0); }, false},
    };
    // All cases run the same window, so this also relies on Run starting afresh after an earlier
    // run has ended.
    for (const Case& c : cases) {
        At(1000, c.send);
        // Without the key the credits would be cut short here instead.
        At(3000, [&] { credits->Finish(); });
        const uint32_t start = h.clock.Milliseconds();
        credits->Run();
        const uint32_t took = h.clock.Milliseconds() - start;
        // The input arrives at 1000 ms, which leaves 100 ms for the window to react. Keys that
        // must be ignored let the run last until the Finish at 3000 ms.
        if (c.ends)
            EXPECT_LT(took, 1100u) << c.name;
        else
            EXPECT_GE(took, 3000u) << c.name;
        // When the input ended the run early, the Finish set for 3000 ms is still waiting; left in
        // the script, it could cut the next case short.
        h.script.clear();
    }
}
