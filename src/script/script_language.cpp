/*
 * Walks script text tag by tag and evaluates the integer expressions in tag parameters. WalkBlock
 * cuts one tag at a time from a working copy, puts it in upper case, and takes an IF branch,
 * offers the tag to RunBlockTag or passes it to ExecuteCommand. Derived interpreters supply the
 * commands, the variables and the wording of errors. Parameter readers eat a list from the front,
 * so the order of calls is the order of parameters and CheckNoMoreParameters comes last. Errors
 * leave as exceptions through ScriptError, which ends the walk.
 */
#include "script/script_language.h"

#include <climits>

#include "foundation/tokens.h"
#include "world/scenario.h"

namespace GameData {

namespace {

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// Windows-1250 upper case of one byte.
unsigned char UpperCaseByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // Letters from 0xE0 up lie 32 above their capitals. 0xF7 is the division sign and 0xFF the dot
    // above, which have no upper case.
    if (c >= 0xE0 && c != 0xF7 && c != 0xFF) return c - 32;
    // The remaining letters have no common distance to their capitals, so each is listed.
    switch (c) {
    case 0x9A: return 0x8A;  // s with caron
    case 0x9C: return 0x8C;  // s with acute
    case 0x9D: return 0x8D;  // t with caron
    case 0x9E: return 0x8E;  // z with caron
    case 0x9F: return 0x8F;  // z with acute
    case 0xB3: return 0xA3;  // l with stroke
    case 0xB9: return 0xA5;  // a with ogonek
    case 0xBA: return 0xAA;  // s with cedilla
    case 0xBE: return 0xBC;  // l with caron
    case 0xBF: return 0xAF;  // z with dot
    default: return c;
    }
}

// Whether text holds word (upper case, ASCII) at position pos, compared without regard to case.
bool WordAt(const std::string& text, size_t pos, const char* word) {
    // Matches a beginning, not a whole word: "<IF" also fits any longer tag that starts so. Text
    // that ends before the word does is no match.
    for (size_t i = 0; word[i]; ++i) {
        if (pos + i >= text.size()) return false;
        if (char(UpperCaseByte(uint8_t(text[pos + i]))) != word[i]) return false;
    }
    return true;
}

}  // namespace

// An empty text passes as a number, so EvaluateOperand tests for that first. A sign is not a
// digit, so "-5" fails; the minus is handled as an operator.
bool IsNumber(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string TrimText(const std::string& text) {
    // Control characters such as line breaks are cut as well as blanks. The casts matter where
    // char is signed: accented letters would be negative there and be cut too.
    size_t first = 0, last = text.size();
    while (first < last && uint8_t(text[first]) <= ' ') ++first;
    while (last > first && uint8_t(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

std::string UpperCaseText(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) c = char(UpperCaseByte(uint8_t(c)));
    return upper;
}

int32_t ParseVariableIndex(const std::string& rest) { return Data::StrToInt(rest); }

// Also erases whatever stands before the tag, so a caller that needs that text must save it first.
// From "ab<X>cd" with lessThan 2 it gives "<X>" and leaves "cd". A tag without '>' takes the whole
// rest, so the text always shrinks and the callers' loops end.
std::string TakeTag(std::string& text, size_t lessThan) {
    size_t greaterThan = text.find('>', lessThan);
    size_t end = greaterThan == std::string::npos ? text.size() : greaterThan + 1;
    std::string tag = text.substr(lessThan, end - lessThan);
    text.erase(0, end);
    return tag;
}

// "SET(LOCAL1,5)" gives "SET" and "LOCAL1,5". The first ')' ends the list, so parameters cannot
// hold brackets of their own. Without a ')' the name still stops at the '(' and the parameters are
// empty.
void SplitCommand(const std::string& command, std::string& name, std::string& parameters) {
    size_t open = command.find('(');
    size_t close = command.find(')');
    parameters = open != std::string::npos && close != std::string::npos && open < close
                     ? command.substr(open + 1, close - open - 1)
                     : std::string();
    name = open != std::string::npos ? command.substr(0, open) : command;
}

std::string TagParameters(const std::string& tag) {
    size_t open = tag.find('(');
    size_t close = tag.find(')');
    if (open == std::string::npos || close == std::string::npos || open > close) return {};
    return tag.substr(open + 1, close - open - 1);
}

// Depth starts at 1 because the text begins just after the block's own opening tag. In
// "<IF(A)>x<ENDIF>y<ENDIF>" it goes to 2, back to 1 at the first end and to 0 at the second, whose
// position is returned.
size_t FindBlockEnd(const std::string& text, const char* openPrefix, const char* closeWord) {
    int depth = 1;
    for (size_t pos = text.find('<'); pos != std::string::npos; pos = text.find('<', pos + 1)) {
        if (WordAt(text, pos, closeWord)) {
            if (--depth == 0) return pos;
        } else if (WordAt(text, pos, openPrefix)) {
            ++depth;
        }
    }
    return std::string::npos;
}

// Counts nested blocks as FindBlockEnd does, but accepts an ELSE only at depth 1, so an inner
// block's ELSE is not taken for this one's. The search stops at the block's own end, so an ELSE
// further on is not found.
size_t FindBlockElse(const std::string& text) {
    int depth = 1;
    for (size_t pos = text.find('<'); pos != std::string::npos; pos = text.find('<', pos + 1)) {
        if (WordAt(text, pos, "<ENDIF>")) {
            if (--depth == 0) return std::string::npos;
        } else if (WordAt(text, pos, "<IF")) {
            ++depth;
        } else if (depth == 1 && WordAt(text, pos, "<ELSE>")) {
            return pos;
        }
    }
    return std::string::npos;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Needs a tag that begins with '<', as TakeTag gives. The '>' may be missing at the end of a
// script: "<CRLF>" and "<CRLF" both give "CRLF".
std::string CommandOfTag(const std::string& tag) {
    size_t length = tag.size() >= 2 && tag.back() == '>' ? tag.size() - 2 : tag.size() - 1;
    return tag.substr(1, length);
}

// Both positions count from the start of text, so they hold only until text is changed;
// TakeIfBranch must get the same text.
TIfBlock FindIfBlock(const std::string& text) {
    TIfBlock block{FindBlockEnd(text, "<IF", "<ENDIF>"), std::string::npos};
    if (block.End != std::string::npos) block.Else = FindBlockElse(text);
    return block;
}

// Needs a block whose End was found. 6 and 7 are the lengths of the ELSE and ENDIF tags. In
// "a<ELSE>b<ENDIF>c" Else is 1 and End is 8, so true gives "a", false gives "b" from position 7,
// and "c" is left. A false condition without an ELSE gives an empty part.
std::string TakeIfBranch(std::string& text, const TIfBlock& block, bool truth) {
    std::string part;
    if (truth)
        part = text.substr(0, block.Else != std::string::npos ? block.Else : block.End);
    else if (block.Else != std::string::npos)
        part = text.substr(block.Else + 6, block.End - block.Else - 6);
    text.erase(0, block.End + 7);
    return part;
}

int32_t TScriptLanguage::EvaluateOperand(const std::string& text) {
    std::string operand = TrimText(text);
    // Reading nothing as 0 is what makes a leading minus work: "-5" becomes 0 - 5.
    if (operand.empty()) return 0;
    if (IsNumber(operand)) return Data::StrToInt(operand);
    return GetVariable(operand);
}

// Strictly left to right, as if the text were split at its last operator again and again; done
// in one pass so that a long expression needs no deep recursion.
int32_t TScriptLanguage::EvaluateExpression(const std::string& text) {
    // Operators have no precedence: "2+3*4" is (2+3)*4 and gives 20.
    size_t start = 0;
    while (start < text.size() && !IsOperator(text[start])) ++start;
    int32_t value = EvaluateOperand(text.substr(0, start));
    while (start < text.size()) {
        char op = text[start];
        size_t end = start + 1;
        while (end < text.size() && !IsOperator(text[end])) ++end;
        int64_t right = EvaluateOperand(text.substr(start + 1, end - start - 1));
        int64_t left = value;
        switch (op) {
        // Unsigned arithmetic makes an overflow wrap, where signed overflow would be undefined:
        // 2147483647 + 1 gives -2147483648.
        case '+': value = int32_t(uint32_t(left) + uint32_t(right)); break;
        case '-': value = int32_t(uint32_t(left) - uint32_t(right)); break;
        // The product of two 32-bit values fits in 64 bits, and its low 32 bits are kept.
        case '*': value = int32_t(uint32_t(left * right)); break;
        default:
            if (right == 0) ScriptError("Division by zero!");
            // -2^31 / -1 wraps like the other operations.
            value = int32_t(uint32_t(left / right));
            break;
        }
        start = end;
    }
    return value;
}

std::string TScriptLanguage::NextParameter(std::string& list) {
    // With the flag set, as TCheckScript does, a list of blanks counts as empty and raises the
    // error below; otherwise it would be read as a parameter worth 0.
    if (TrimListFirst) list = TrimText(list);
    if (list.empty()) ScriptError("Parameter expected!");
    return TrimText(NextRawParameter(list));
}

// Takes the parameter with its blanks and drops the comma. "5," and "5" both leave an empty list,
// so a single trailing comma goes unnoticed.
std::string TScriptLanguage::NextRawParameter(std::string& list) {
    size_t comma = list.find(',');
    std::string parameter = list.substr(0, comma);
    list.erase(0, comma == std::string::npos ? list.size() : comma + 1);
    return parameter;
}

int32_t TScriptLanguage::NextValue(std::string& list) { return EvaluateExpression(NextParameter(list)); }

// The default stands for a parameter that is wholly empty, at the end of the list or between two
// commas. One made of blanks is evaluated and gives 0, whatever the default is.
int32_t TScriptLanguage::OptionalValue(std::string& list, int32_t defaultValue) {
    std::string raw = NextRawParameter(list);
    return raw.empty() ? defaultValue : EvaluateExpression(raw);
}

// Tells leftovers by what the readers have not yet eaten, so it must follow the last of them.
void TScriptLanguage::CheckNoMoreParameters(const std::string& list) {
    if (!list.empty()) ScriptError("Parameter(s) " + list + " NOT expected!");
}

void TScriptLanguage::ScriptError(const std::string& message) { throw EScriptError(FrameError(message)); }

int32_t* TScriptLanguage::FindNumberedVariable(const std::string& name, int32_t* locals, int32_t* globals) {
    // Case matters here: names must already be in upper case, as WalkBlock makes them. A null
    // result means the name is of neither kind, and the caller may look elsewhere; a bad index is
    // an error, not a null.
    if (name.compare(0, 5, "LOCAL") == 0) {
        int32_t index = ParseVariableIndex(name.substr(5));
        if (index < 0 || index >= 32) ScriptError(kBadLocalIndex);
        return &locals[index];
    }
    if (name.compare(0, 6, "GLOBAL") == 0) {
        int32_t index = ParseVariableIndex(name.substr(6));
        if (index < 0 || index >= kScriptGlobals) ScriptError(kBadGlobalIndex);
        if (!globals) ScriptError("No scenario holds the global variables!");
        return &globals[index];
    }
    return nullptr;
}

// 0 serves both as the end mark and as the default for a missing parameter, so one test ends the
// loop in either case. The 0 is eaten and anything after it stays in parameters.
std::vector<int32_t> TScriptLanguage::UnitIDList(std::string& parameters) {
    std::vector<int32_t> ids;
    for (int32_t id = OptionalValue(parameters, 0); id != 0; id = OptionalValue(parameters, 0)) ids.push_back(id);
    return ids;
}

// The plain language has no blocks besides IF, so every other tag goes on to ExecuteCommand. An
// override that returns true must have cut its block from the text itself.
bool TScriptLanguage::RunBlockTag(const std::string&, std::string&, std::string&) { return false; }

void TScriptLanguage::WalkBlock(const std::string& source, std::string& output) {
    // IF branches and loop bodies come back into this function, so the depth is limited before a
    // script can use up the stack.
    TNestingGuard guard(WalkDepth);
    if (guard.TooDeep()) ScriptError("Blocks nested too deeply!");
    // A copy, because TakeTag eats the text as the walk goes on.
    std::string text = source;
    while (!text.empty()) {
        size_t lessThan = text.find('<');
        if (lessThan == std::string::npos) break;
        // The whole tag is put in upper case, parameters included, so commands see variable names
        // in one form.
        std::string tag = UpperCaseText(TakeTag(text, lessThan));
        if (StartsWith(tag, "<IF")) {
            // The faults of the block name the IF tag itself.
            CurrentCommand = tag;
            TIfBlock block = FindIfBlock(text);
            if (block.End == std::string::npos) ScriptError(MissingEndIf(text));
            // The end of the block was looked for first, so a missing one is reported before the
            // condition has had any effect. Only the low byte of the answer counts: 256 would be
            // false.
            bool truth = (ExecuteCommand(tag, output) & 0xFF) != 0;
            std::string part = TakeIfBranch(text, block, truth);
            // The whole block is already off the text, so after this branch the walk goes on
            // behind the end tag.
            if (!part.empty()) WalkBlock(part, output);
        } else if (tag == "<CRLF>") {
            // Joins the lines of a script; nothing runs.
        } else if (!RunBlockTag(tag, text, output)) {
            ExecuteCommand(tag, output);
        }
    }
}

// Replaces the first '%' and the one character after it, whatever that is: "ID=%d." with 7 gives
// "ID=7.". Later marks stay as they are, so a format can hold one value.
std::string FormatMessage(const char* format, const std::string& value) {
    std::string text = format;
    size_t at = text.find('%');
    if (at != std::string::npos && at + 1 < text.size()) text.replace(at, 2, value);
    return text;
}

std::string FormatMessage(const char* format, int32_t value) { return FormatMessage(format, std::to_string(value)); }

}  // namespace GameData
