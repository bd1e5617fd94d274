// The language layer that conversations and quest checks share: variables, operands, strictly
// left-to-right arithmetic, comma-separated parameter lists, the script error, the tag helpers, the
// walk over a script's tags and the commands alike in both. Each interpreter says how names
// resolve, how its errors read and which further commands and blocks it knows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace GameData {

class TScenario;

// A fault of a script reported in its interpreter's frame ("[TConversation]\n...", "[TCheck]\n...").
// The plain faults of the language (unknown variables, bad numbers, unclosed blocks) are
// Platform::Exception; either kind ends the page or check that raised it, never the game.
class EScriptError : public Platform::Exception {
public:
    using Platform::Exception::Exception;
};

// Guards against scripts that would hang or overflow the stack of the game.
constexpr int kMaxScriptNesting = 64;
constexpr int32_t kMaxScriptLoopPasses = 100000;

constexpr const char* kBadLocalIndex = "Bad index of local variable!\nThere is 32 local variables with index starting at 0!";
constexpr const char* kBadGlobalIndex =
    "Bad index of global variable!\nThere is 1024 global variables with index starting at 0!";

// True when every character is a digit 0-9 (also for the empty text).
bool IsNumber(const std::string& text);
// Blanks (and control characters) trimmed from both ends.
std::string TrimText(const std::string& text);
// Upper case of the scripts' code page, Windows-1250 (letters with diacritics included).
std::string UpperCaseText(const std::string& text);
// The index of "LOCALn" / "GLOBALn" after its prefix; the conversion error for a malformed rest.
int32_t ParseVariableIndex(const std::string& rest);

// A tag taken from the front of a text: everything up to and including the first ">", or the
// rest when no ">" follows. The text keeps what follows the tag.
std::string TakeTag(std::string& text, size_t lessThan);
// Splits the inside of a command tag (brackets removed) into its name and parameter text.
void SplitCommand(const std::string& command, std::string& name, std::string& parameters);
// The parameter text between the first "(" and the first ")" of a tag, when "(" comes first.
std::string TagParameters(const std::string& tag);
// 0-based position of the "<" of the closing word that ends a block opened just before text
// (depth counting over the opening prefix), or npos when the text ends first.
size_t FindBlockEnd(const std::string& text, const char* openPrefix, const char* closeWord);
// 0-based position of an "<ELSE>" at depth 1 of an IF block, or npos.
size_t FindBlockElse(const std::string& text);
bool StartsWith(const std::string& text, const char* prefix);
// The inside of a command tag: without its "<" and, when it has one, its ">".
std::string CommandOfTag(const std::string& tag);

// The IF block that follows its tag, found before the condition runs: the "<" of its <ENDIF>
// (npos when there is none) and of its <ELSE> (npos when there is none).
struct TIfBlock {
    size_t End;
    size_t Else;
};
TIfBlock FindIfBlock(const std::string& text);
// The part of the block that the condition chooses; the block and its <ENDIF> leave the text.
std::string TakeIfBranch(std::string& text, const TIfBlock& block, bool truth);

// Counts how deep a script's blocks nest, also when a block fails.
class TNestingGuard {
public:
    explicit TNestingGuard(int& depth) : depth_(++depth) {}
    ~TNestingGuard() { --depth_; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;
    bool TooDeep() const { return depth_ > kMaxScriptNesting; }

private:
    int& depth_;
};

// One interpreter's view of the language: how names resolve, how faults are framed, which commands
// and blocks it knows; and what both interpreters share of it: the walk over a script's tags and the
// commands that are alike in both.
class TScriptLanguage {
public:
    virtual ~TScriptLanguage() = default;

    // The tag being executed, quoted in every script error.
    std::string CurrentCommand;

    // The cell of a variable name; raises on a name that resolves to nothing or a bad index.
    virtual int32_t& GetVariable(const std::string& name) = 0;
    // Raises the script error in the interpreter's frame.
    [[noreturn]] void ScriptError(const std::string& message);

    int32_t EvaluateOperand(const std::string& text);
    int32_t EvaluateExpression(const std::string& text);
    std::string NextParameter(std::string& list);
    std::string NextRawParameter(std::string& list);
    int32_t NextValue(std::string& list);
    int32_t OptionalValue(std::string& list, int32_t defaultValue);
    void CheckNoMoreParameters(const std::string& list);

    // Runs one command tag; the low byte of its value is the truth of an <IF..> tag.
    virtual int32_t ExecuteCommand(const std::string& tag, std::string& output) = 0;
    // Walks the tags of a block: an <IF..> tag runs as a command and the branch that its truth
    // chooses is walked in turn; "<CRLF>" joins lines; a tag that opens a block of the
    // interpreter's own runs that block (RunBlockTag); any other tag runs as a command. Text
    // outside tags is dropped; what the commands write goes to output.
    void WalkBlock(const std::string& text, std::string& output);

    // The commands that are alike in both interpreters (script_shared_commands.cpp): the
    // conditions, whose value is their truth, GETRANDOM, and the world queries that leave their
    // answer in LOCAL0. They write no output.
    int32_t IfEqual(std::string& parameters, std::string& output);
    int32_t IfGreater(std::string& parameters, std::string& output);
    int32_t IfUnequal(std::string& parameters, std::string& output);
    int32_t IfTrue(std::string& parameters, std::string& output);
    int32_t IfFalse(std::string& parameters, std::string& output);
    int32_t GetRandom(std::string& parameters, std::string& output);
    int32_t UnitInArea(std::string& parameters, std::string& output);
    int32_t UnitsInCity(std::string& parameters, std::string& output);
    int32_t GetController(std::string& parameters, std::string& output);
    int32_t GetUnitsInArea(std::string& parameters, std::string& output);

protected:
    // The message of a script error in the interpreter's frame.
    virtual std::string FrameError(const std::string& message) const = 0;
    // The fault of an <IF..> block without its <ENDIF>; text is what follows the tag.
    virtual std::string MissingEndIf(const std::string& text) const = 0;
    // Runs the block that the tag opens, taking it from the front of text; false when the tag
    // opens no block of this interpreter's.
    virtual bool RunBlockTag(const std::string& tag, std::string& text, std::string& output);
    // The scenario the script runs in; raises the script error without one.
    virtual TScenario& RequireScenario() = 0;
    // LOCAL0, where the queries leave their answer.
    virtual int32_t& Answer() = 0;
    // Checks trim the whole remaining list before they take a parameter.
    bool TrimListFirst = false;
    // Resolves "LOCALn" and "GLOBALn"; nullptr for any other name.
    int32_t* FindNumberedVariable(const std::string& name, int32_t* locals, int32_t* globals);
    // IDs read until the first 0 or the end of the list.
    std::vector<int32_t> UnitIDList(std::string& parameters);

private:
    int WalkDepth = 0;
};

// The command of that name that both interpreters share, or null.
using TSharedCommand = int32_t (TScriptLanguage::*)(std::string& parameters, std::string& output);
TSharedCommand FindSharedCommand(const std::string& name);

// Formats a message with one %d (or %s) filled in, as the scripts' messages are written.
std::string FormatMessage(const char* format, int32_t value);
std::string FormatMessage(const char* format, const std::string& value);

}  // namespace GameData
