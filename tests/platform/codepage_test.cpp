#include <gtest/gtest.h>

#include "platform/codepage.h"

using namespace Platform;

TEST(Codepage, SlovakLettersRoundTrip) {
    const std::string utf8 = "Nedostatok akčných bodov! ľščťžýáíéúäôň ĽŠČŤŽÝÁÍÉÚÄÔŇ";
    std::string cp = Utf8ToCp1250(utf8);
    EXPECT_EQ(cp.size(), 53u);
    EXPECT_EQ(uint8_t(cp[13]), 0xE8);  // č
    EXPECT_EQ(Cp1250ToUtf8(cp), utf8);
}

TEST(Codepage, UnknownAndBrokenInputBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1250("a\xE2\x82"), "a??");
    EXPECT_EQ(Utf8ToCp1250("\xE6\x97\xA5x"), "?x");  // not in the code page
    EXPECT_EQ(CodePointToCp1250(U'€'), 0x80);
}

TEST(Codepage, OverlongFormsAreRefused) {
    struct Case {
        const char* utf8;
        const char* cp1250;
    } cases[] = {
        {"\xC0\x80", "??"},                  // 0 in two bytes
        {"\xC1\x81x", "??x"},                // "A" in two bytes
        {"\xE0\x81\x81", "???"},            // "A" in three bytes
        {"\xE0\x9F\xBF", "???"},            // U+07FF in three bytes
        {"\xF0\x80\x81\x81", "????"},      // "A" in four bytes
        {"\xC2\x81", "\x81"},               // the least two-byte form is fine (U+0081)
        {"\xE2\x82\xAC", "\x80"},          // the euro sign
        {"\x00", "\x00"},
    };
    for (const auto& c : cases) {
        const std::string in = std::string(c.utf8) == "\x00" ? std::string(1, '\0') : c.utf8;
        const std::string want = std::string(c.cp1250) == "\x00" ? std::string(1, '\0') : c.cp1250;
        EXPECT_EQ(Utf8ToCp1250(in), want) << testing::PrintToString(in);
    }
}
