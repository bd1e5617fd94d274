/*
 * Checks the path helpers on fixed strings, and the program folder against the disk; the tests
 * share no state.
 */
#include <gtest/gtest.h>

#include "platform/paths.h"

using namespace Platform;

TEST(Paths, ProgramFolderIsTheTestsOwnFolder) {
    std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(IsAbsolutePath(folder));
    EXPECT_TRUE(FolderExists(folder));
}

TEST(Paths, SplittingAndSlashes) {
    EXPECT_EQ(ExtractFileName("/a/b/Save/game1.sav"), "game1.sav");
    EXPECT_EQ(ExtractFileName("plain"), "plain");
    EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b/");
    // No slash gives an empty folder, so folder plus file name still rebuilds the input.
    EXPECT_EQ(ExtractFileDir("c.txt"), "");
    EXPECT_EQ(ToForwardSlashes("D:\\Games\\Data"), "D:/Games/Data");
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x/y"));
    EXPECT_FALSE(IsAbsolutePath(""));
}

TEST(Paths, NamesCompareFoldingOnlyAsciiLetters) {
    EXPECT_EQ(CompareNamesNoCase("MAP1.SCN", "map1.scn"), 0);
    // Folding to lower case would fail here: 'z' (0x7A) comes after '_' (0x5F).
    EXPECT_LT(CompareNamesNoCase("Zz", "_x"), 0);  // '_' sorts after the upper-case letters
    EXPECT_LT(CompareNamesNoCase("ab", "abc"), 0);
    // Code page 1250 letters are bytes above 127 and are not folded.
    EXPECT_NE(CompareNamesNoCase("\x8A", "\x9A"), 0);
    // Bytes must compare as unsigned: 0x8A is 138, but negative as a signed char, which would sort
    // it first.
    EXPECT_GT(CompareNamesNoCase("\x8A", "z"), 0);
    EXPECT_EQ(LowerCaseAscii("Units.TXT\xC1"), "units.txt\xC1");
}

TEST(Paths, PlainFileNamesStayInsideTheirFolder) {
    for (const char* ok : {"units.txt", "a.b.c", "x"}) EXPECT_TRUE(IsPlainFileName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "x..y"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    // The explicit length keeps the NUL; without it the string would be just "a".
    EXPECT_FALSE(IsPlainFileName(std::string("a\0b", 3)));
}
