// The conversation language: expressions, variables and aliases, parameter lists, and the text
// processor's tags, blocks and messages.
#include <gtest/gtest.h>

#include "support/script_fixture.h"

namespace {

using namespace GameData;
using ScriptTest::ScriptFixture;
using TestSupport::MessageOf;

// Covers the language on two levels. Some tests call the expression and parameter readers
// directly, others run whole pages through the text processor and compare the text or the fault's
// message. The fixture adds nothing of its own; locals, aliases and globals last from page to page
// within a test, so table tests reset the locals they use before each case. Faults raised inside a
// tag usually quote it, while a direct call has no tag and gives an empty quote.
class Language : public ScriptFixture {};

TEST_F(Language, ExpressionsRunLeftToRightAndWrap) {
    talk->Locals[0] = 7;
    struct Case {
        const char* text;
        int32_t value;
    };
    // There is no precedence: 1+2*3 is (1+2)*3 = 9. A missing operand counts as 0, so LOCAL0+ is
    // 7+0 and LOCAL0*-1 is 7*0-1 = -1, not -7. Division drops the fraction, so 7/2*2 is 3*2 = 6.
    // Results wrap at 32 bits: 65536*65536 is 2^32 and leaves 0.
    const Case cases[] = {
        {"", 0},           {" 12 ", 12},       {"LOCAL0+", 7},    {"1+2*3", 9},
        {"2*3+1", 7},      {"8/3", 2},         {"-8/3", -2},      {"LOCAL0*-1", -1},
        {"7/2*2", 6},      {"10-2-3", 5},      {"2147483647+1", INT32_MIN},
        {"65536*65536", 0}, {"local0", 7},     {"LOCAL1/LOCAL2", INT32_MIN},
    };
    for (const Case& c : cases) {
        talk->Locals[0] = 7;
        // Divided by LOCAL2, this would give 2147483648, one more than int32_t holds. A plain C++
        // division is undefined there, so the evaluator has to handle this pair apart.
        talk->Locals[1] = INT32_MIN;
        talk->Locals[2] = -1;  // the one quotient beyond the range wraps
        // Tags reach the language upper-cased; a direct call takes names as written.
        EXPECT_EQ(Script().EvaluateExpression(UpperCaseText(c.text)), c.value) << c.text;
    }
}

TEST_F(Language, BadNamesAndNumbersRaiseTheirMessages) {
    struct Case {
        const char* text;
        std::string message;
    };
    // Locals run from 0 to 31 and globals from 0 to 1023; the first two cases are one past the
    // end. A literal above 2147483647 is refused, although a sum that goes beyond it wraps.
    const Case cases[] = {
        {"LOCAL32", Framed(kBadLocalIndex, "")},
        {"GLOBAL1024", Framed(kBadGlobalIndex, "")},
        {"LOCALX", "'X' is not a valid integer value"},
        {"2147483648", "'2147483648' is not a valid integer value"},
        {"NOBODY", "Unknown variable:NOBODY!"},
        {"5/0", Framed("Division by zero!", "")},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf([&] { Script().EvaluateExpression(c.text); }), c.message) << c.text;
    // The last valid index of both kinds; the value does not matter, as an exception would fail
    // the test.
    Script().EvaluateExpression("LOCAL31+GLOBAL1023");
}

TEST_F(Language, AliasesNameLocalsBeforeGlobals) {
    // Another conversation defines these aliases. Those that point to globals are found from this
    // one as well, and "gold" matches GOLD because tags are upper-cased.
    GetText(*AddConversation(11, {"<SETALIAS(X,GLOBAL7)><SETALIAS(gold,GLOBAL8)>"}), 0);
    EXPECT_EQ(Page("<SET(X,3)><SET(GOLD,4)><SHOWEXPRESSION(X*2)>"), "6") << "a global alias set elsewhere";
    EXPECT_EQ(scenario->GlobalVariables[7], 3);
    EXPECT_EQ(scenario->GlobalVariables[8], 4);
    EXPECT_EQ(Page("<SET(LOCAL0,5)><SETALIAS(X,LOCAL0)><SHOWEXPRESSION(X*2)>"), "10") << "the local one hides it";
    EXPECT_EQ(Page("<SETALIAS(X,LOCAL1)><SET(X,9)>"), "");
    EXPECT_EQ(talk->Locals[1], 9) << "an alias set again moves to its new variable";
    // Setting X a second time replaced its entry and added no other.
    EXPECT_EQ(talk->LocalAliases.Count(), 1);
    // The prefixes come first: an alias named like a variable is never reached.
    Page("<SETALIAS(LOCAL2,LOCAL3)><SET(LOCAL2,1)>");
    // SET wrote to the variable LOCAL2 itself; the alias of the same name would have sent the 1 to
    // LOCAL3.
    EXPECT_EQ(talk->Locals[2], 1);
    EXPECT_EQ(talk->Locals[3], 0);
    // An alias must point to a LOCAL or GLOBAL name. X works as an alias in expressions but is not
    // resolved as a target.
    EXPECT_EQ(ErrorOf("<SETALIAS(A,X)>"), "Unknown variable:X!") << "no alias of an alias";
    EXPECT_EQ(ErrorOf("<SETALIAS(A,LOCAL32)>"), Framed(kBadLocalIndex, "SETALIAS(A,LOCAL32)"));
}

TEST_F(Language, ParameterListsAreReadFromTheFront) {
    // Each call cuts the value it reads off the front of the string, with its comma: "1,2,"
    // becomes "2," and then "".
    std::string list = "1,2,";
    EXPECT_EQ(Script().NextValue(list), 1);
    EXPECT_EQ(Script().NextValue(list), 2);
    EXPECT_EQ(list, "") << "a trailing comma is harmless";
    list = " ";
    EXPECT_EQ(Script().NextValue(list), 0) << "blanks are one empty parameter";
    // The default is for an empty list alone. A blank still counts as a parameter and is worth 0,
    // as the last check on " " shows.
    list = "";
    EXPECT_EQ(Script().OptionalValue(list, -1), -1);
    list = "5";
    EXPECT_EQ(Script().OptionalValue(list, -1), 5);
    // The 5 was used up by the call before, so the default applies again.
    EXPECT_EQ(Script().OptionalValue(list, -1), -1);
    list = " ";
    EXPECT_EQ(Script().OptionalValue(list, -1), 0) << "blanks are tested before trimming";
    EXPECT_EQ(ErrorOf("<SET(LOCAL0)>"), Framed("Parameter expected!", "SET(LOCAL0)"));
    // The message names the surplus itself, here 2, and not the number of parameters.
    EXPECT_EQ(ErrorOf("<SET(LOCAL0,1,2)>"), Framed("Parameter(s) 2 NOT expected!", "SET(LOCAL0,1,2)"));
    EXPECT_EQ(ErrorOf("<IFTRUE(1,2)><ENDIF>"), Framed("Parameter(s) 2 NOT expected!", "IFTRUE(1,2)"));
}

TEST_F(Language, PagesGiveTheTextOfTheirBlocks) {
    struct Case {
        const char* page;
        const char* text;
    };
    // Text outside a block is dropped, as with "note to self". An ELSE belongs to the innermost
    // open IF, also while a false branch is being skipped. LOOP(3) runs with LOCAL1 at 0, 1 and 2
    // and gives "012". The literals with \xe8 are split before "et" because a hex escape takes in
    // every hex digit that follows, and e is one.
    const Case cases[] = {
        {"<1><TEXT>Hello<CRLF>world<ENDTEXT>", "<1>Hello\nworld"},
        {"note to self <0><TEXT>Hi<ENDTEXT> trailing", "<0>Hi"},
        {"<0><CRLF>\n<TEXT>a<ENDTEXT>", "<0>a"},
        {"<IFEQUAL(1,1)><TEXT>A<ENDTEXT><ELSE><TEXT>B<ENDTEXT><ENDIF>", "A"},
        {"<IFEQUAL(1,2)><TEXT>A<ENDTEXT><ELSE><TEXT>B<ENDTEXT><ENDIF>", "B"},
        {"<IFEQUAL(1,2)><TEXT>A<ENDTEXT><ENDIF>z", ""},
        {"<IFTRUE(1)><IFFALSE(0)><0><TEXT>A<ENDTEXT><ELSE><0><TEXT>B<ENDTEXT><ENDIF><ELSE><0><TEXT>C<ENDTEXT><ENDIF>",
         "<0>A"},
        {"<IFTRUE(0)><IFTRUE(1)><TEXT>A<ENDTEXT><ELSE><TEXT>B<ENDTEXT><ENDIF><ELSE><TEXT>C<ENDTEXT><ENDIF>", "C"},
        {"<LOOP(3)><SHOWEXPRESSION(LOCAL1)><SET(LOCAL1,LOCAL1+1)><ENDLOOP>", "012"},
        {"<0><LOOP(2)><TEXT>ha<ENDTEXT><ENDLOOP><LOOP(0)><TEXT>x<ENDTEXT><ENDLOOP>", "<0>haha"},
        {"<WHILE(LOCAL0)><TEXT>x<ENDTEXT><ENDWHILE>", ""},
        {"<0><TEXT>Odpo\xe8" "et:<ENDTEXT><SET(LOCAL1,3)><WHILE(LOCAL1)><TEXT> <ENDTEXT><SHOWEXPRESSION(LOCAL1)>"
         "<SET(LOCAL1,LOCAL1-1)><ENDWHILE>",
         "<0>Odpo\xe8" "et: 3 2 1"},
        {"<CHOICE>Yes<ENDCHOICE><CHOICE>No<ENDCHOICE>", "<CHOICE>Yes<ENDCHOICE><CHOICE>No<ENDCHOICE>"},
        {"<set(local2,2*3+1)><0><SHOWEXPRESSION(local2)><SHOWEXPRESSION(-8/3)><SHOWEXPRESSION(LOCAL2*-1)>", "<0>7-2-1"},
        {"<TEXT>Ja\xe8ko<ENDTEXT>", "Ja\xe8ko"},  // text between tags keeps its case
        {"<0><TEXT>a<SHOWEXPRESSION(5)>b<ENDTEXT>", "<0>a5b"},
    };
    for (const Case& c : cases) {
        // The cases share the conversation, and loops that count in LOCAL1 need it to start at 0.
        talk->Locals[0] = talk->Locals[1] = talk->Locals[2] = 0;
        EXPECT_EQ(Page(c.page), c.text) << c.page;
    }
}

TEST_F(Language, NotesGoToAPlayersNotes) {
    // Differs from the player in NOTE(1), so the test can tell a named player from the current
    // one.
    scenario->CurrentPlayerIndex = 2;
    // Not 0, so that the note's 4*0+3 = 3 shows the expression being worked out from left to
    // right.
    scenario->GlobalVariables[7] = 4;
    GetText(*AddConversation(11, {"<SETALIAS(ZLATO,GLOBAL7)>"}), 0);
    EXPECT_EQ(Page("<NOTE(1)>Me\xe8 je v <SHOWEXPRESSION(ZLATO*0+3)>. jaskyni.<ENDNOTE><0><TEXT>ok<ENDTEXT>"), "<0>ok");
    EXPECT_EQ(P(1).Notes, std::vector<std::string>{"Me\xe8 je v 3. jaskyni."});
    EXPECT_EQ(Page("<NOTE>x<ENDNOTE>"), "");
    EXPECT_EQ(P(2).Notes, std::vector<std::string>{"x"}) << "without a player the current one";
    // Block tags are quoted with their angle brackets, where a plain command such as SET is quoted
    // without them.
    EXPECT_EQ(ErrorOf("<NOTE(7)>x<ENDNOTE>"), Framed("Invalid player index: 7.", "<NOTE(7)>"));
    // A note finished before a fault stays.
    EXPECT_NE(ErrorOf("<NOTE(1)>kept<ENDNOTE><FOO>"), "(no error)");
    EXPECT_EQ(P(1).Notes.back(), "kept");
}

TEST_F(Language, FaultsOfAPageNameTheirCause) {
    struct Case {
        const char* page;
        std::string message;
    };
    // A "<" opens a tag up to the next ">", so "3 < 4<ENDTEXT>" yields the command " 4<ENDTEXT".
    // Skipped text is not run: a second ELSE does no harm after IFTRUE(1) but is an unknown
    // command after IFTRUE(0), where that part is executed. The search for an end tag quotes the
    // text that was left to search. LOOP and WHILE have a limit on passes, so a condition that
    // stays true ends in a fault.
    const Case cases[] = {
        {"<TEXT>a<TEXT>", "No nested <Text> commands supported!"},
        {"<TEXT>a<CHOICE>", "No <Choice> command supported in <Text> command!"},
        {"<TEXT>a<NOTE(1)>", "No <Note()> command supported in <Text> command!"},
        {"<TEXT>a<IFTRUE(1)>", "No <If..> commands supported in <Text> command!"},
        {"<CHOICE>a<TEXT>", "No <Text> command supported in <Choice> command!"},
        {"<CHOICE>a<CHOICE>", "No nested <Choice> commands supported!"},
        {"<CHOICE>a<NOTE(1)>", "No <Note()> command supported in <Choice> command!"},
        {"<CHOICE>a<IF>", "No <If..> commands supported in <Choice> command!"},
        {"<NOTE(1)>a<TEXT>", "No <Text> command supported in <Note()> command!"},
        {"<NOTE(1)>a<CHOICE>", "No <Choice> command supported in <Note()> command!"},
        {"<NOTE(1)>a<NOTE(2)>", "No nested <Note()> commands supported!"},
        {"<NOTE(1)>a<IFTRUE(1)>", "No <If..> commands supported in <Note> command!"},
        {"<TEXT>abc", "Could not find <EndText>!"},
        {"<CHOICE>abc<CRLF>", "Could not find <EndChoice>!"},
        {"<NOTE(1)>abc", "Could not find <EndNote>!"},
        {"<IFTRUE(0)><0>", Framed("Could not find <EndIf> in text: <0>", "<IFTRUE(0)>")},
        {"<LOOP(0)><0>", Framed("Could not find <EndLoop> in text: <0>", "<LOOP(0)>")},
        {"<WHILE(0)><0>", Framed("Could not find <EndWhile> in text: <0>", "<WHILE(0)>")},
        {"<LOOP>x<ENDLOOP>", Framed("Parameter expected!", "<LOOP>")},
        {"<FOO>", Framed("Unknown command: FOO", "FOO")},
        {"<TEXT>3 < 4<ENDTEXT>", Framed("Unknown command:  4<ENDTEXT", " 4<ENDTEXT")},
        {"<TEXT>a<LOOP(2)>", Framed("Unknown command: LOOP", "LOOP(2)")},
        {"<IFTRUE(1)>a<ELSE>b<ELSE><ENDIF>", "(no error)"},
        {"<IFTRUE(0)>a<ELSE>b<ELSE><ENDIF>", Framed("Unknown command: ELSE", "ELSE")},
        {"<SET(LOCAL0,1)><WHILE(LOCAL0)><ENDWHILE>", Framed("Too many passes of <While>!", "<WHILE(LOCAL0)>")},
        {"<LOOP(1000000)><ENDLOOP>", Framed("Too many passes of <Loop>: 1000000.", "<LOOP(1000000)>")},
        {"<SET(LOCAL0,1/LOCAL1)>", Framed("Division by zero!", "SET(LOCAL0,1/LOCAL1)")},
    };
    for (const Case& c : cases) {
        // LOCAL1 must be 0 for the last case, which divides by it.
        talk->Locals[0] = talk->Locals[1] = 0;
        EXPECT_EQ(ErrorOf(c.page), c.message) << c.page;
    }
}

TEST_F(Language, DeepNestingFailsInsteadOfExhaustingTheStack) {
    std::string page;
    // The page is well formed, with 200 openings and 200 ends, so depth alone can make it fail.
    for (int i = 0; i < 200; ++i) page += "<IFTRUE(1)>";
    for (int i = 0; i < 200; ++i) page += "<ENDIF>";
    EXPECT_EQ(ErrorOf(page), Framed("Blocks nested too deeply!", "IFTRUE(1)"));
    // The fault leaves many blocks at once. A depth that was not counted back on the way out would
    // make this single IF fail too.
    EXPECT_EQ(Page("<IFTRUE(1)><TEXT>ok<ENDTEXT><ENDIF>"), "ok") << "the depth count recovers after the fault";
}

TEST_F(Language, CommandsBeforeAFaultKeepTheirEffect) {
    // Nothing is rolled back, neither the global nor the local. The SET after the unknown command
    // does not run, so LOCAL4 keeps 2 and not 9.
    EXPECT_NE(ErrorOf("<SET(GLOBAL5,3)><SET(LOCAL4,2)><FOO><SET(LOCAL4,9)>"), "(no error)");
    EXPECT_EQ(scenario->GlobalVariables[5], 3);
    EXPECT_EQ(talk->Locals[4], 2);
}

TEST_F(Language, PagesOutsideTheListAreEmpty) {
    // With one page, index 0 is valid while 1 and -1 lie just outside on either side.
    talk->Pages = {"<0><TEXT>a<ENDTEXT>"};
    // Set by hand so that the clearing can be seen, here by calls whose page does not exist.
    talk->UnitsChanged = 1;
    EXPECT_EQ(GetText(*talk, 1), "");
    EXPECT_EQ(GetText(*talk, -1), "");
    EXPECT_EQ(talk->UnitsChanged, 0) << "cleared before every page";
    EXPECT_EQ(GetText(*talk, 0), "<0>a");
}

}  // namespace
