// Conversations and the books: a page's text reduced for the log, the talk dialog's layout and
// answers (posted, never taken straight from the click), the runner over a conversation's pages,
// the spell book's lists, pages and keys, and the diary's spans, pages and lists.
#include <gtest/gtest.h>

#include "common/error_message.h"
#include "platform/codepage.h"
#include "world/conversation.h"
#include "world/quest_objective.h"
#include "session/conversation_runner.h"
#include "session/diary.h"
#include "session/spell_book.h"
#include "session/talk_dialog.h"
#include "support/session_world.h"
#include "widgets/game_choice.h"
#include "widgets/game_widgets_fixture.h"
#include "world/unit.h"

using namespace Main;
using namespace GameData;

namespace {

// The table-driven tests call plain functions directly, while the dialog tests run on a fixture
// that pairs widget definitions with a session world and its headless window system. A test builds
// a dialog on the heap, shows it, lets ticks pass, sends keys or clicks through the world's
// harness and then reads the dialog's fields, its ModalResult or a player's mailbox, and deletes
// the dialog itself. The runner tests go one level higher: they hook the session's dispatch into
// the tick and check what a whole conversation left in the player's log.
std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

// Returns the empty string when nothing was thrown, so a comparison with an expected message also
// fails if the call succeeds. Exceptions not derived from std::exception pass through.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(ConversationLog, APageKeepsOnlyTheChosenAnswer) {
    // Answers count from 1. For answer 2 the text of the first choice is dropped and that of the
    // second kept, so the page becomes "Qb"; answer 0 keeps neither and leaves "Q". The speaker
    // tag goes wherever it stands, as "A<2>B" shows.
    const std::string two = "<1>Q<CHOICE>a<ENDCHOICE><CHOICE>b<ENDCHOICE>";
    struct Case {
        std::string text;
        int32_t answer;
        std::string logged;
    } cases[] = {
        {"<0>Hello", 0, "Hello"}, {two, 2, "Qb"}, {two, 1, "Qa"}, {two, 0, "Q"}, {"A<2>B", 0, "AB"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReduceToAnswer(c.text, c.answer), c.logged) << c.text << " " << c.answer;
    EXPECT_EQ(ErrorOf([] { ReduceToAnswer("Q<CHOICE>a", 1); }), "AddTextToNotes: <ENDCHOIE> not found!");
    EXPECT_EQ(ErrorOf([] { ReduceToAnswer("Q<X>a", 1); }), "AddTextToNotes: Unknown command!");
    // The dialog's results: continue, the n-th answer, and anything else (a dialog closed because
    // the game went away) as no answer.
    EXPECT_EQ(ChosenAnswer(1, 2), 0);
    // An answer's dialog result is 2000 plus its zero-based position, so 2000 is answer 1 and 2001
    // is answer 2. With two answers 2002 is past the end and counts as none.
    EXPECT_EQ(ChosenAnswer(2000, 2), 1);
    EXPECT_EQ(ChosenAnswer(2001, 2), 2);
    EXPECT_EQ(ChosenAnswer(2002, 2), 0);
    EXPECT_EQ(ChosenAnswer(0, 2), 0);
}

// The definitions are declared before the world, so they are constructed first and destroyed last;
// the sprites stay installed for as long as the world's windows exist.
class TalkTest : public ::testing::Test {
protected:
    TalkTest() {
        face = defs.SetInterfaceSprite(1, WidgetTest::SolidSprite(80, 80, {0x1234}));
        defs.SetInterfaceSprite(kVertParchmentSprite, WidgetTest::SolidSprite(400, 440, {0xFFFF}));
        defs.SetInterfaceSprite(kVertRollerSprite, WidgetTest::SolidSprite(440, 20, {0x0000}));
        SetCurrentPlayerColorSource([] { return std::optional<uint32_t>(0x0083E9); });
    }
    // The colour source is set through a free function and would outlive the fixture, so it is
    // taken back here before another test runs.
    ~TalkTest() override { SetCurrentPlayerColorSource(nullptr); }
    // The owner is "Starec" (speaker 1) and the other talker "Boris" (speaker 2), the latter
    // without a face. The caller deletes the dialog.
    TTalkDialog* Dialog(const std::string& text, Gfx::TSprite* ownerFace = nullptr) {
        auto* d = new TTalkDialog(w.h.system.get());
        d->SetText(ownerFace, "Starec", text, "Boris", nullptr);
        return d;
    }
    // The posted answer, taken out of the human's mailbox.
    int32_t Posted() {
        // An empty mailbox gives 0 and an action of another kind gives its negated kind, so a
        // wrong action can't pass for an answer. Reading takes the action out, and a second call
        // sees only what was posted since.
        const TPlayerAction a = w.TakePosted();
        return a.Kind == paTalkAnswer ? a.Args[0] : a.Kind == paNone ? 0 : -a.Kind;
    }
    // The session's dispatch on every tick, as the game's tick does: it hands a posted answer
    // to the open page.
    void DispatchEachTick() {
        // The previous handler is copied into the lambda before the new one is assigned, and it
        // runs first, so the windows update before the posted answer is dispatched. Calling the
        // application's OnUpdate from inside the lambda instead would recurse without end.
        w.h.app->OnUpdate = [this, windows = w.h.app->OnUpdate] {
            if (windows) windows();
            w.game.ProcessPlayerAction();
        };
    }
    WidgetTest::Definitions defs;
    SessionTest::SessionWorld w;
    Gfx::TSprite* face = nullptr;
};

TEST_F(TalkTest, TheSpeakerDecidesWhereTheTextStandsAndHowWideItIs) {
    // The wide column is the 400-pixel parchment less a 40-pixel margin on each side, which gives
    // 320. A talker's page loses another 100 to the portrait column, even when there is no picture
    // to draw.
    struct Case {
        const char* page;
        int32_t portraitX, textX, textWidth;
    } cases[] = {
        {"<0>Vitaj.", 0, 40, 320},
        {"<1>Vitaj.", 40, 40, 220},  // an owner without a face: no picture, but the column stays narrow
        {"<2>Vitaj.", 40, 40, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        TTalkDialog* d = Dialog(c.page);
        EXPECT_EQ(d->PortraitX, c.portraitX);
        ASSERT_EQ(d->Children.Count(), 1);
        EXPECT_EQ(d->Children[0]->X, c.textX);
        EXPECT_EQ(d->Children[0]->Width, c.textWidth);
        EXPECT_EQ(d->Height, 40 + 12 + 40);  // the margins round one line
        // The character after the opening bracket is the speaker digit; it picks the expected
        // name, and the narrator's 0 has none.
        EXPECT_EQ(d->SpeakerName, std::string(c.page[1] == '0' ? "" : c.page[1] == '1' ? "Starec" : "Boris"));
        delete d;
    }
    // A long page is never taller than the parchment.
    TTalkDialog* tall = Dialog("<0>" + std::string(4000, 'x') + " " + std::string(4000, 'y'));
    // The limit equals the height of the parchment sprite that the fixture installs, 440 pixels.
    EXPECT_EQ(tall->Height, 440);
    delete tall;
    EXPECT_EQ(ErrorOf([&] { delete Dialog("Vitaj."); }), "TTalkDialog: talker missing!");
    EXPECT_EQ(ErrorOf([&] { delete Dialog("<0>Q<CHOICE>a"); }), "TTalkDialog: <EndChoice> not found!");
}

TEST_F(TalkTest, APageWithoutAnswersPostsContinueOnceByClickOrKey) {
    // Key 0 stands for the round that answers with a mouse click instead of a key.
    for (int key : {0, Platform::VK_ESCAPE, Platform::VK_RETURN, Platform::VK_SPACE}) {
        TTalkDialog* d = Dialog("<0>Vitaj.");
        d->Show();
        w.h.Tick(60);
        if (key) {
            w.h.KeyDown(key);
        } else {
            const TRect r = d->GetScreenRect();
            w.h.ClickAt(r.left + 10, r.top + 30);
        }
        EXPECT_EQ(d->ModalResult, 0);  // the answer comes back through the session's dispatch
        d->Continue();                 // a second click before it: nothing more is sent
        // The sequence number counts posted actions, so 1 proves that the extra Continue() added
        // nothing. It is set back to 0 below, since the next round expects 1 again.
        EXPECT_EQ(w.Scenario().ActionSequence, 1u);
        EXPECT_EQ(Posted(), 1) << key;
        w.Scenario().ActionSequence = 0;
        // Plays the part of the session's dispatch, which this test doesn't hook into the tick.
        d->CloseWith(1);
        EXPECT_EQ(d->ModalResult, 1);
        delete d;
    }
}

TEST_F(TalkTest, WithAnswersOnlyTheirLinesPost) {
    TTalkDialog* d = Dialog("<0>Kto si?<CHOICE>Pútnik.<ENDCHOICE><CHOICE>Nikto.<ENDCHOICE>");
    EXPECT_EQ(d->ChoiceCount, 2);
    d->Show();
    w.h.Tick(60);
    w.h.KeyDown(Platform::VK_RETURN);
    const TRect r = d->GetScreenRect();
    w.h.ClickAt(r.right - 5, r.bottom - 25);  // the background
    // One check covers both the Return key and the click on the background, as either would have
    // left an action in the mailbox.
    EXPECT_EQ(Posted(), 0);
    // Child 0 is the page's text and the answers follow it, so child 2 is the second answer and
    // posts 2000 + 1.
    auto* second = dynamic_cast<TGameChoice*>(d->Children[2]);
    ASSERT_NE(second, nullptr);
    const TRect line = second->GetScreenRect();
    w.h.ClickAt(line.left + 2, line.top + 2);
    EXPECT_EQ(Posted(), 2001);
    delete d;
}

TEST_F(TalkTest, AnotherPlayersPageIsNotDrawnAndAComputerPostsItsAnswerOnTheSecondTick) {
    TPlayer& computer = *w.Scenario().Players[2];
    computer.Controller = kControllerComputer;
    // With player 2 as the current player the answer goes to that player's mailbox, so the test
    // reads it from there and not through Posted(), which looks at the human's.
    w.Scenario().CurrentPlayerIndex = 2;
    TTalkDialog* d = Dialog("<0>Kto si?<CHOICE>a<ENDCHOICE><CHOICE>b<ENDCHOICE><CHOICE>c<ENDCHOICE>");
    d->AnsweredElsewhere = true;
    // With a countdown of 1 the first tick posts nothing and the second posts the answer.
    d->AutoAnswerCountdown = 1;
    d->Show();
    // The surface is filled with one known colour, so a single pixel drawn by the dialog would be
    // counted.
    Platform::SurfacePtr screen = WidgetTest::FilledSurface(800, 600, 0x0841);
    d->Draw(screen.get(), d->GetScreenRect());
    EXPECT_EQ(WidgetTest::CountNot(*screen, TRect{0, 0, 800, 600}, 0x0841), 0);
    w.h.Tick(1);
    EXPECT_EQ(computer.Mailbox.Kind, paNone);
    // Posted like a click, so that the other machines of a network game get it too; the page
    // stays open until the dispatch closes it, and nothing more is posted meanwhile.
    w.h.Tick(1);
    TPlayerAction answer{};
    computer.TakeAction(answer);
    EXPECT_EQ(answer.Kind, paTalkAnswer);
    // The test accepts whichever of the three answers the computer picks: 2000, 2001 or 2002.
    EXPECT_GE(answer.Args[0], 2000);
    EXPECT_LT(answer.Args[0], 2003);
    EXPECT_EQ(d->ModalResult, 0);
    w.h.Tick(5);
    EXPECT_EQ(computer.Mailbox.Kind, paNone);
    delete d;
}

TEST_F(TalkTest, TheRunnerShowsAndLogsThePagesThatSaySomething) {
    w.Scenario().Players[1]->Controller = kControllerComputer;  // answers by itself
    // Must come before RunConversation, which returns only when its pages are through: a page
    // closes when its posted answer is dispatched, and here only this hook does that.
    DispatchEachTick();
    auto* talk = new TConversation();
    talk->OwnerName = "Starec";
    // The second and third pages have nothing to say and leave no line in the log. The fourth
    // offers a single answer, so the computer's choice is certain and its text follows the
    // question. In the last page LOCAL0 is still 0, so the condition holds and the narrator's text
    // is logged without a name in front.
    talk->Pages = {"<1><TEXT>Vitaj.<ENDTEXT>", "<0>", "", "<2><TEXT>Kam?<ENDTEXT><CHOICE>Na sever.<ENDCHOICE>",
                   "<IFEQUAL(LOCAL0,0)><0><TEXT>Zbohom.<ENDTEXT><ENDIF>"};
    talk->DeleteFlag = 1;
    w.Scenario().Conversations.Add(talk);
    TGroup* own = w.world.AddGroup(1, 4, 4);
    // The unit's name becomes the prefix of the lines spoken by speaker 2.
    own->Units[0]->Name = "Boris";
    w.game.RunConversation(talk, own);
    EXPECT_EQ(w.Human().ConversationTexts,
              (std::vector<std::string>{"Starec: Vitaj.", "Boris: Kam?Na sever.", "Zbohom."}));
    EXPECT_EQ(w.Scenario().Conversations.Count(), 0);  // gone with its delete flag
}

TEST_F(TalkTest, AScriptFaultEndsTheConversationWithALineInTheLog) {
    w.Scenario().Players[1]->Controller = kControllerComputer;
    DispatchEachTick();
    auto* talk = new TConversation();
    // The second <TEXT> opens inside the first, which is the fault. The next page is well formed,
    // so the empty log also proves that the runner didn't go on to it.
    talk->Pages = {"<0><TEXT>a<TEXT>", "<0><TEXT>never<ENDTEXT>"};
    w.Scenario().Conversations.Add(talk);
    w.game.RunConversation(talk, nullptr);
    EXPECT_TRUE(w.Human().ConversationTexts.empty());
    ASSERT_FALSE(w.game.MessageLines.empty());
    EXPECT_NE(w.game.MessageLines.back().find("No nested"), std::string::npos) << w.game.MessageLines.back();
    // The delete flag isn't set here, so the conversation stays in the list.
    EXPECT_EQ(w.Scenario().Conversations.Count(), 1);
}

TEST(SpellBook, SchoolsByNumberAndTheHoverPulse) {
    // Schools 0 to 2 take twelve numbers each and school 3 the rest up to 64; then the pattern
    // starts again. For example, 77 is 64 + 13 and falls in school 1 like 13.
    struct Case {
        int32_t id;
        int school;
    } cases[] = {{1, 0}, {12, 0}, {13, 1}, {24, 1}, {25, 2}, {36, 2}, {37, 3}, {64, 3}, {65, 0}, {77, 1}, {100, 2}, {101, 3}};
    for (const Case& c : cases) EXPECT_EQ(SpellSchool(c.id), c.school) << c.id;
    // The channels are 0, 131 and 233. At 255/170 they become 0, 196 (C4) and 349, which is
    // clipped to 255; at 180/170 they become 0, 138 (8A) and 246 (F6), fractions dropped. The
    // pulse repeats after 150 steps.
    EXPECT_EQ(PulseColor(0x0083E9, 75), uint32_t(0x00C4FF));  // brightest: 255/170 of each channel, clipped
    EXPECT_EQ(PulseColor(0x0083E9, 0), uint32_t(0x008AF6));   // dimmest: 180/170
    EXPECT_EQ(PulseColor(0x0083E9, 150), PulseColor(0x0083E9, 0));
    // The names come back in code page 1250, so the expected text has to be converted from UTF-8
    // or the accented letter would not match.
    EXPECT_EQ(SpellTargetNames(0x10 | 0x02), Cp("Sám + Nepriatelia"));
}

class SpellBookTest : public ::testing::Test {
protected:
    SpellBookTest() {
        for (int position : {1094, 1095, 1096, 1097})
            defs.SetInterfaceSprite(position, WidgetTest::SolidSprite(34, 110, {0x1234}));
        unit = w.world.NewUnit(2, 10, 50, 50);
        unit->Stats.Level = 8;
    }
    // Map spells of these numbers, known and learnable by the unit.
    void Know(std::vector<int16_t> ids, int16_t cost = 1) {
        // Adds a prototype to the definitions and sets the unit's learnable and known bits. Spell
        // n is bit 64 - n, so 1 is the top bit and 64 the lowest; the numbers must stay within 1
        // to 64, or the shift leaves the 64-bit range. The tests call this before Book().
        Data::TDynamicArray<TSpellPrototype>& table = defs.Data().SpellPrototypes;
        for (int16_t id : ids) {
            TSpellPrototype p{};
            p.ID = id;
            p.Category = scMap;
            p.Level = 1;
            p.ManaCost = cost;
            table.Add(p);
            unit->Stats.LearnableSpells |= uint64_t(1) << (64 - id);
            unit->Stats.KnownSpells |= uint64_t(1) << (64 - id);
        }
    }
    TSpellSelectDialog* Book() {
        auto* book = new TSpellSelectDialog(w.h.system.get());
        book->SetUnit(unit, kSpellBookMapMode);
        return book;
    }
    WidgetTest::Definitions defs;
    SessionTest::SessionWorld w;
    TUnit* unit = nullptr;
};

TEST_F(SpellBookTest, TabsShowTheSchoolsWithSpellsAndTheFirstIsOpen) {
    // The three spells belong to schools 0, 1 and 3, which leaves the third tab without a spell
    // and hidden.
    Know({3, 14, 40});
    TSpellSelectDialog* book = Book();
    EXPECT_TRUE(book->Tabs[0]->IsVisible());
    EXPECT_TRUE(book->Tabs[1]->IsVisible());
    EXPECT_FALSE(book->Tabs[2]->IsVisible());
    EXPECT_TRUE(book->Tabs[3]->IsVisible());
    EXPECT_EQ(book->CurrentTab, 0);
    EXPECT_TRUE(book->Tabs[0]->Selected);
    // The open tab is 17 pixels shorter than its 110-pixel sprite.
    EXPECT_EQ(book->Tabs[0]->Height, 110 - 17);
    EXPECT_EQ(book->CurrentList().size(), 1u);
    delete book;
}

TEST_F(SpellBookTest, PagesTurnByTwoColumnsOfFour) {
    // All nine belong to school 0 and fill three columns of four, four and one. Two columns show
    // at a time, so the first column is 0 or 2, and turning on from 2 has nowhere to go.
    Know({1, 2, 3, 4, 5, 6, 7, 8, 9});
    TSpellSelectDialog* book = Book();
    book->Show();
    w.h.Tick(40);
    w.h.KeyDown(Platform::VK_NEXT);
    EXPECT_EQ(book->FirstColumn, 2);
    w.h.KeyDown(Platform::VK_NEXT);
    EXPECT_EQ(book->FirstColumn, 2);
    w.h.KeyDown(Platform::VK_HOME);
    EXPECT_EQ(book->FirstColumn, 0);
    w.h.KeyDown(Platform::VK_END);
    EXPECT_EQ(book->FirstColumn, 2);
    w.h.KeyDown(Platform::VK_PRIOR);
    EXPECT_EQ(book->FirstColumn, 0);
    // Key 5 is the right page's first entry.
    w.h.KeyDown('5');
    // A choice ends the book with 1000 plus a number, and 1000 alone means cancelled.
    EXPECT_EQ(book->ModalResult, 1005);
    delete book;
}

TEST_F(SpellBookTest, ASpellTheUnitCannotPayForIsNotChosenAndARightClickCancels) {
    Know({2}, 500);
    TSpellSelectDialog* book = Book();
    book->Show();
    w.h.Tick(40);
    int32_t x = 0, y = 0;
    book->EntryPosition(0, 0, x, y);
    w.h.ClickAt(x, y);
    // A result of 0 means the book is still open, so the right click at the same spot can be tried
    // on it.
    EXPECT_EQ(book->ModalResult, 0);
    w.h.Press(x, y, DXWin::mbRight);
    EXPECT_EQ(book->ModalResult, 1000);
    delete book;
}

TEST(Diary, SpansTakeTheColourOfTheirVariable) {
    TQuestObjective objective;
    objective.Check.Locals[3] = 1;
    objective.Check.Locals[4] = 0;
    objective.Check.Locals[5] = -2;
    std::string text = "Find <3>the sword<3> and <4>the shield<4><5>!<5>";
    std::vector<std::pair<std::string, int>> pieces;
    // Each call takes the piece it returns, along with its tags, off the front of the text; the
    // loop ends because of that. Text outside tags has style 0, and the values 1, 0 and -2 give
    // the styles 1, 0 and 2.
    while (!text.empty()) {
        std::string piece;
        const int style = TDiaryDialog::EvaluateCondition(objective, text, piece);
        pieces.emplace_back(piece, style);
    }
    EXPECT_EQ(pieces, (std::vector<std::pair<std::string, int>>{
                          {"Find ", 0}, {"the sword", 1}, {" and ", 0}, {"the shield", 0}, {"!", 2}}));
    struct Bad {
        const char* text;
        const char* error;
    } bad[] = {
        {"<3>text<4>", "TDiaryDialog: Variables don't match!"},
        {"<32>x<32>", "TDiaryDialog: Index out of range!"},
        {"<3>x", "TDiaryDialog: Could not find '<'!"},
        {"<3>x<3", "TDiaryDialog: Could not find '>'!"},
        {"<3", "TDiaryDialog: Could not find '>'!"},
    };
    for (const Bad& b : bad) {
        std::string t = b.text, piece;
        EXPECT_EQ(ErrorOf([&] { TDiaryDialog::EvaluateCondition(objective, t, piece); }), b.error) << b.text;
    }
    // A tag that is never closed swallows the rest of the text, so "d" is gone.
    EXPECT_EQ(TDiaryDialog::StripTags("a<3>b<3>c<d"), "abc");
    // The height is the largest whole number of lines within 274 pixels: 17 lines of 16 make 272.
    // A line height of 0 leaves the full 274, and a line taller than the page still gets its own
    // height.
    EXPECT_EQ(DiaryPageHeight(16), 272);
    EXPECT_EQ(DiaryPageHeight(0), 274);
    EXPECT_EQ(DiaryPageHeight(300), 300);
}

TEST(Diary, ListsTheCurrentPlayersGivenEntriesInOrderAndOpensNotesAtTheirEnd) {
    WidgetTest::Definitions defs;
    SessionTest::SessionWorld w;
    auto add = [&](int type, int state, int player, int serial, const char* hero, bool hidden = false) {
        auto* q = new TQuestObjective();
        q->Type = type;
        q->State = state;
        q->Player = player;
        q->Serial = serial;
        q->HeroName = hero;
        q->Hidden = hidden;
        q->Text = "q" + std::to_string(serial);
        w.Scenario().Quests.Add(q);
    };
    // The serial goes into the text, so "q3" can be looked for on the page. It is active (state 1)
    // and must come before the finished "q1" (state 2), although its serial is higher.
    add(2, 1, 1, 3, "");
    add(2, 2, 1, 1, "");
    add(2, 1, 1, 2, "", true);  // hidden
    add(2, 0, 1, 4, "");        // not given
    add(2, 1, 2, 5, "");        // another player's
    add(1, 1, 1, 6, "Boris");
    w.Human().Notes.assign(200, "note");
    auto* diary = new TDiaryDialog(w.h.system.get());
    diary->Build(&w.Scenario());
    std::string objectives;
    // The texts are joined in page order, so positions in the string show the order of the
    // entries.
    for (const Gfx::TColorTextNode* node : diary->Pages[0]) objectives += node->Text;
    EXPECT_NE(objectives.find("q3"), std::string::npos);
    EXPECT_LT(objectives.find("q3"), objectives.find("q1"));  // the active one before the done one
    for (const char* missing : {"q2", "q4", "q5", "q6"}) EXPECT_EQ(objectives.find(missing), std::string::npos) << missing;
    diary->SelectTab(2);
    const int32_t last = diary->LastPageIndex();
    EXPECT_GT(last, 1);
    // A spread shows two pages, so the last page lies on spread last / 2: page 5, for instance, is
    // on spread 2 with page 4. Turning further stays there.
    EXPECT_EQ(diary->Spread, last / 2);
    diary->NextPage();
    EXPECT_EQ(diary->Spread, last / 2);
    diary->SelectTab(0);
    EXPECT_EQ(diary->Spread, 0);
    delete diary;
}

}  // namespace
