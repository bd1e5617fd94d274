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
