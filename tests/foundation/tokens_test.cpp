/*
 * Feeds text tables to the token readers and checks the tokens, the position the stream is left at
 * and the exact error messages. Each table is a memory stream built from a string, and successive
 * reads walk through it, every reader going on from where the one before it stopped. The last case
 * goes the other way, reading back what FormatToken wrote.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/error_message.h"
#include "foundation/data_object.h"
#include "foundation/tokens.h"

using namespace Data;

namespace {

using TestSupport::MessageOf;

Platform::MemoryStream Table(const std::string& text) { return Platform::MemoryStream({text.begin(), text.end()}); }

// Every token of the table, until the stream runs out (which raises inside ReadToken).
std::vector<std::string> Tokens(const std::string& text, int count) {
    auto s = Table(text);
    std::vector<std::string> out;
    // Reading past the last token raises, so the caller passes the exact number it expects.
    for (int i = 0; i < count; ++i) out.push_back(ReadTokenString(s));
    return out;
}

}  // namespace

TEST(ReadToken, SplitsTablesAsTheGameWritesThem) {
    // A literal is split after \xE1 because the hex escape would also take the letters d, e and f.
    // Outside quotes that byte ends the token and is itself dropped.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"comment after a number, quoted Slovak name", "  12 ; remark\r\n\"\x8Eilina x\"\r\n", {"12", "\x8Eilina x"}},
        {"comment and blank lines", "# header\r\n\r\n   \r\n; more\r\n5\r\n", {"5"}},
        {"byte from 128 up ends a plain token", "abc\xE1" "def\r\n", {"abc", "def"}},
        {"the same byte inside quotes stays", "\"abc\xE1" "def\"\r\n", {"abc\xE1" "def"}},
        {"empty quoted text", "\"\" x\r\n", {"", "x"}},
        {"quotes back to back", "\"a\"\"b\"\r\n", {"a", "b"}},
        {"two tokens on a line", "1 2\r\n", {"1", "2"}},
        {"quote inside a plain token", "a\"b c\r\n", {"a\"b", "c"}},
        {"quoted text spans lines and keeps ; and #", "\"a;b\r\n#c\"\r\n", {"a;b\r\n#c"}},
        {"comment right after a token", "7;x\r\n8\r\n", {"7", "8"}},
        {"tab before a trailing comment", "7\t# x\r\n8\r\n", {"7", "8"}},
        // Only CR ends a trailing comment, so an LF-only line swallows the next line.
        {"LF-only line after a trailing comment", "1 ; x\n2\n3\r\n4\r\n", {"1", "4"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.text, int(c.tokens.size())), c.tokens) << c.what;
}

TEST(ReadToken, RunningOutOfBytesIsAReadError) {
    // A plain token needs a byte after it, so 12 at the very end raises; so do an unclosed quote
    // and a trailing comment with no carriage return.
    for (const char* text : {"", "   ", "12", "\"open\r\n", "; only a comment", "x ;c\n"}) {
        auto s = Table(text);
        EXPECT_EQ(MessageOf<Platform::EReadError>([&] { ReadTokenString(s); }), "Stream read error") << text;
    }
}

// Whatever a token reader takes from the stream ahead of time, the stream is left where the
// format says: after the line end that follows a token (CR LF counted whole), else on the byte
// after it, also after tokens longer than any piece it reads, and after a token it refuses.
TEST(ReadToken, LeavesTheStreamRightAfterTheToken) {
    const std::string longText(70, 'w'), longQuoted = "\"" + std::string(90, 'q') + "\"";
    struct Case { std::string text; std::vector<int64_t> after; };
    // In the second case 2 spaces, 70 letters and the space after them give 73. In the last, c is
    // byte 7 and the stream stops at 8, on the line feed, which alone is not taken as a line end.
    const Case cases[] = {
        {"1 2\r\nBIN", {2, 5}},
        {"  " + longText + " x\r\n", {73, 76}},
        {longQuoted + "\r\n" + longQuoted + " ;c\r\n", {94, 191}},
        {"a\tb;x\r\nc\n", {2, 7, 8}},
    };
    for (const Case& c : cases) {
        auto s = Table(c.text);
        for (int64_t at : c.after) {
            ReadTokenString(s);
            EXPECT_EQ(s.GetPosition(), at) << c.text;
        }
    }
    auto refused = Table(longText + " next\r\n");
    std::string token;
    EXPECT_THROW(ReadToken(refused, token, 40), EInvalidData);
    // The refusal comes with the 41st character read, so the rest of the token stays in the
    // stream.
    EXPECT_EQ(refused.GetPosition(), 41);
}

TEST(ReadToken, MaximumLengthAndCharFields) {
    auto s = Table("abcd \"abcde\" abcd\r\n");
    // Five characters hold four and the terminator, so abcde is refused.
    char field[5];
    ReadTokenChars(s, field, 5);
    EXPECT_STREQ(field, "abcd");
    EXPECT_THROW(ReadTokenChars(s, field, 5), EInvalidData);
    std::string token;
    auto t = Table("abcd abc\r\n");
    EXPECT_THROW(ReadToken(t, token, 3), EInvalidData);
    auto u = Table("abc\r\n");
    // A maximum of 0 means no limit.
    ReadToken(u, token, 0);
    EXPECT_EQ(token, "abc");
    auto v = Table("x \"\"\r\n");
    char one[1];
    EXPECT_THROW(ReadTokenChars(v, one, 1), EInvalidData);
    // A one-character field has room for the terminator only, so just the empty token fits; the
    // refused x has been passed over.
    ReadTokenChars(v, one, 1);
    EXPECT_EQ(one[0], 0);
}

TEST(ReadTokenInt, ConvertsDecimalInt32Only) {
    auto s = Table("0 -12 +7 01 2147483647 -2147483648\r\n");
    for (int32_t expected : {0, -12, 7, 1, INT32_MAX, INT32_MIN}) EXPECT_EQ(ReadTokenInt(s), expected);
    for (const char* bad : {"\"\"", "2147483648", "-2147483649", "12x", "0x10", "-", "99999999999999999999"}) {
        auto b = Table(std::string(bad) + "\r\n");
        // The message shows the token's text without its quotes, so an empty one appears as ''.
        std::string shown = std::string(bad) == "\"\"" ? "" : bad;
        EXPECT_EQ(MessageOf<Platform::EConvertError>([&] { ReadTokenInt(b); }),
                  "'" + shown + "' is not a valid integer value");
    }
}

TEST(ReadTokenInt, AnOverlongTokenIsCutInTheMessage) {
    // Up to 40 characters a token is quoted whole; a longer one (4 MB where a number belongs)
    // shows its first 40 and "...".
    struct Case {
        std::string token, shown;
    } cases[] = {
        {std::string(39, '7') + "x", std::string(39, '7') + "x"},
        {std::string(40, '7') + "x", std::string(40, '7') + "..."},
        {std::string(4 << 20, '7') + "x", std::string(40, '7') + "..."},
    };
    for (const Case& c : cases) {
        // The token is there twice because a failed conversion has already consumed its copy, and
        // each of the two readers needs one.
        auto s = Table(c.token + "\r\n" + c.token + "\r\n");
        EXPECT_EQ(MessageOf<Platform::EConvertError>([&] { ReadTokenInt(s); }),
                  "'" + c.shown + "' is not a valid integer value");
        EXPECT_EQ(MessageOf<Platform::EConvertError>([&] { ReadTokenBits(s); }),
                  "'" + c.shown + "' is not a valid binary value.");
    }
}

TEST(ReadTokenBool, AcceptsOnlyZeroAndOne) {
    auto s = Table("0 1 01\r\n");
    EXPECT_FALSE(ReadTokenBool(s));
    EXPECT_TRUE(ReadTokenBool(s));
    // 01 passes because the token is taken as a number and not compared as text; 2 and -1 below
    // are valid numbers too, but raise EInvalidData for their value.
    EXPECT_TRUE(ReadTokenBool(s));
    for (const char* bad : {"2\r\n", "-1\r\n"}) {
        auto b = Table(bad);
        EXPECT_THROW(ReadTokenBool(b), EInvalidData) << bad;
    }
}

TEST(ReadTokenBits, ReadsBinaryDigits) {
    auto s = Table("101 \"12\"\r\n");
    EXPECT_EQ(ReadTokenBits(s), 5u);
    EXPECT_EQ(MessageOf<Platform::EConvertError>([&] { ReadTokenBits(s); }), "'12' is not a valid binary value.");
}

TEST(FormatToken, WritesWhatReadTokenGivesBack) {
    std::vector<std::string> texts = {"12", "abc", "", "two words", "\x8Eilina", "a;b", "#x", "tab\there", "\x01"};
    std::string table;
    for (const auto& t : texts) table += FormatToken(t) + "\r\n";
    EXPECT_EQ(Tokens(table, int(texts.size())), texts);
    EXPECT_EQ(FormatToken("plain"), "plain");
    EXPECT_EQ(FormatToken("two words"), "\"two words\"");
    // This text needs quotes for its space, and a quote inside them would end the token early, so
    // it has no written form.
    EXPECT_THROW(FormatToken("say \"hi\""), EInvalidData);
}
