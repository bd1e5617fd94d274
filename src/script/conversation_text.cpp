// The text processor of conversation pages: the blocks that only pages have (texts, choices,
// notes, loops) on the language's shared walk of the tags, and the command dispatch.
#include "script/conversation_script.h"

#include "world/player.h"
#include "world/scenario.h"

namespace GameData {

namespace {

// The values index kBlocks, so the two keep the same order; a new kind needs its own row there.
enum TBlockKind { kTextBlock, kChoiceBlock, kNoteBlock };

// Refused is read by fixed position in ReadBlock, so its four messages must stay in the order
// given beside it.
struct TBlockWords {
    const char* Close;
    const char* Unclosed;
    const char* Refused[4];  // <TEXT>, <CHOICE>, <NOTE(, <IF
};

// One row per TBlockKind. The Close words are upper case because ReadBlock compares them with tags
// it has already upper-cased.
const TBlockWords kBlocks[] = {
    {"<ENDTEXT>",
     "Could not find <EndText>!",
     {"No nested <Text> commands supported!", "No <Choice> command supported in <Text> command!",
      "No <Note()> command supported in <Text> command!", "No <If..> commands supported in <Text> command!"}},
    {"<ENDCHOICE>",
     "Could not find <EndChoice>!",
     {"No <Text> command supported in <Choice> command!", "No nested <Choice> commands supported!",
      "No <Note()> command supported in <Choice> command!", "No <If..> commands supported in <Choice> command!"}},
    {"<ENDNOTE>",
     "Could not find <EndNote>!",
     {"No <Text> command supported in <Note()> command!", "No <Choice> command supported in <Note()> command!",
      "No nested <Note()> commands supported!", "No <If..> commands supported in <Note> command!"}},
};

}  // namespace

// UnitsChanged is cleared before the index is checked, so it is 0 even after a bad page number,
// which gives an empty text. Commands such as PlaceUnitOfPrototype set it again while the page
// runs.
std::string TConversationScript::GetText(int32_t pageIndex) {
    Talk.UnitsChanged = 0;
    if (pageIndex < 0 || pageIndex >= int32_t(Talk.Pages.size())) return {};
    // A copy: a command of the page may change the page list's owner.
    std::string page = Talk.Pages[size_t(pageIndex)];
    return ProcessText(page);
}

// Each call collects into its own string. WalkBlock drops text that stands outside the tags, so
// only what blocks and commands write comes back.
std::string TConversationScript::ProcessText(const std::string& source) {
    std::string output;
    WalkBlock(source, output);
    return output;
}

std::string TConversationScript::MissingEndIf(const std::string& text) const {
    return "Could not find <EndIf> in text: " + text;
}

// The blocks that only pages have: texts, choices, notes and loops.
bool TConversationScript::RunBlockTag(const std::string& tag, std::string& text, std::string& output) {
    if (tag == "<TEXT>") {
        ReadBlock(text, output, kTextBlock);
    } else if (tag == "<CHOICE>") {
        // ReadBlock eats the closing tag and returns only the contents, so both markers are
        // written here to keep the choice set off from the text around it. A text block leaves no
        // markers.
        output += "<CHOICE>";
        ReadBlock(text, output, kChoiceBlock);
        output += "<ENDCHOICE>";
    } else if (StartsWith(tag, "<NOTE")) {
        // Block tags do not pass through ExecuteCommand, so the command that errors refer to has
        // to be set by hand here and in the loops.
        CurrentCommand = tag;
        std::string parameters = TagParameters(tag);
        int32_t index = OptionalValue(parameters, -1);
        CheckNoMoreParameters(parameters);
        // With no parameter, or a negative one, the note goes to the player whose turn it is.
        if (index < 0 && Talk.Scenario) index = Talk.Scenario->CurrentPlayerIndex;
        TPlayer& player = PlayerAt(index, "Invalid player index: %d.");
        // The note is gathered apart from output, so the page does not show it. ReadBlock throws
        // on a missing end tag, so an unfinished note is not stored.
        std::string note;
        ReadBlock(text, note, kNoteBlock);
        player.Notes.push_back(note);
    } else if (StartsWith(tag, "<LOOP")) {
        CurrentCommand = tag;
        std::string parameters = TagParameters(tag);
        int32_t count = NextValue(parameters);
        CheckNoMoreParameters(parameters);
        // The opening tag is already cut off, so the search starts inside the body and passes over
        // the ends of loops nested in it.
        size_t end = FindBlockEnd(text, "<LOOP", "<ENDLOOP>");
        if (end == std::string::npos) ScriptError("Could not find <EndLoop> in text: " + text);
        if (count > kMaxScriptLoopPasses) ScriptError(FormatMessage("Too many passes of <Loop>: %d.", count));
        std::string inner = text.substr(0, end);
        // 9 is the length of the closing tag. The body leaves the text whatever the count is; with
        // 0 or a negative count it is simply skipped.
        text.erase(0, end + 9);
        for (int32_t i = 0; i < count; ++i) output += ProcessText(inner);
    } else if (StartsWith(tag, "<WHILE")) {
        CurrentCommand = tag;
        std::string parameters = TagParameters(tag);
        // Kept as text and not as a value, because it is evaluated again before each pass and the
        // body may change its variables.
        std::string condition = NextParameter(parameters);
        CheckNoMoreParameters(parameters);
        size_t end = FindBlockEnd(text, "<WHILE", "<ENDWHILE>");
        if (end == std::string::npos) ScriptError("Could not find <EndWhile> in text: " + text);
        std::string inner = text.substr(0, end);
        text.erase(0, end + 10);
        for (int32_t passes = 0; EvaluateExpression(condition) != 0; ++passes) {
            // The limit itself is allowed: the error comes when that many passes have run and the
            // condition still holds. Commands of the body have replaced CurrentCommand by then, so
            // the loop's tag is put back first.
            if (passes == kMaxScriptLoopPasses) {
                CurrentCommand = tag;
                ScriptError("Too many passes of <While>!");
            }
            output += ProcessText(inner);
        }
    } else {
        return false;
    }
    return true;
}

// Unlike WalkBlock, this keeps the plain text and runs commands in place, so their output lands
// between the words. It eats text up to and including the closing tag: from "A<EndText><Choice>"
// it appends "A" and leaves "<Choice>" for the caller's walk.
void TConversationScript::ReadBlock(std::string& text, std::string& destination, int kind) {
    const TBlockWords& words = kBlocks[kind];
    while (!text.empty()) {
        size_t lessThan = text.find('<');
        // No tag is left, so the closing one is missing too; leaving the loop leads to the
        // Unclosed error.
        if (lessThan == std::string::npos) {
            destination += text;
            text.clear();
            break;
        }
        // Must come before TakeTag, which erases this text together with the tag.
        destination.append(text, 0, lessThan);
        std::string tag = UpperCaseText(TakeTag(text, lessThan));
        if (tag == "<TEXT>") throw Platform::Exception(words.Refused[0]);
        if (tag == "<CHOICE>") throw Platform::Exception(words.Refused[1]);
        if (StartsWith(tag, "<NOTE(")) throw Platform::Exception(words.Refused[2]);
        if (StartsWith(tag, "<IF")) throw Platform::Exception(words.Refused[3]);
        if (tag == words.Close) return;
        ExecuteCommand(tag, destination);
    }
    throw Platform::Exception(words.Unclosed);
}

// The tag arrives in upper case, so the names in the table must be upper case as well. For an IF
// tag WalkBlock reads the handler's result as the condition. ScriptError throws, so the function
// does not end without a value.
int32_t TConversationScript::ExecuteCommand(const std::string& tag, std::string& output) {
    CurrentCommand = CommandOfTag(tag);
    std::string name, parameters;
    SplitCommand(CurrentCommand, name, parameters);
    const TScriptCommandInfo* commands = CommandTable();
    for (int i = 0; i < kConversationCommands; ++i)
        if (commands[i].Name == name) return (this->*commands[i].Handler)(parameters, output);
    ScriptError("Unknown command: " + name);
}

}  // namespace GameData
