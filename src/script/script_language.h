// The expression layer that conversations and quest checks share: variables, operands, strictly
// left-to-right arithmetic, comma-separated parameter lists, the script error and the tag helpers
// of the two interpreters. Each interpreter says how names resolve and how its errors read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/exceptions.h"

namespace GameData {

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

// One interpreter's view of the language: how names resolve and how faults are framed.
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

protected:
    // The message of a script error in the interpreter's frame.
    virtual std::string FrameError(const std::string& message) const = 0;
    // Checks trim the whole remaining list before they take a parameter.
    bool TrimListFirst = false;
    // Resolves "LOCALn" and "GLOBALn"; nullptr for any other name.
    int32_t* FindNumberedVariable(const std::string& name, int32_t* locals, int32_t* globals);
};

// Formats a message with one %d (or %s) filled in, as the scripts' messages are written.
std::string FormatMessage(const char* format, int32_t value);
std::string FormatMessage(const char* format, const std::string& value);

}  // namespace GameData
