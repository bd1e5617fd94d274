/*
 * Runs the file helpers on real files, with a temporary folder for each test that touches the
 * disk; the mask test works on strings alone. Failures are expected as return values, an empty
 * list, an empty name or false, and not as exceptions.
 */
#include <gtest/gtest.h>

#include "common/temp_folder.h"
#include "platform/files.h"
#include "platform/paths.h"

using namespace Platform;

TEST(Files, ListFolderIsSortedAndMarksFolders) {
    TestSupport::TempFolder dir;
    dir.WriteText("b.txt", "12345");
    dir.WriteText("A.txt", "1");
    dir.MakeFolder("sub");
    auto list = ListFolder(dir.Path());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Name, "A.txt");
    EXPECT_EQ(list[1].Name, "b.txt");
    EXPECT_EQ(list[1].Size, 5);
    EXPECT_FALSE(list[1].IsFolder);
    EXPECT_TRUE(list[2].IsFolder);
    EXPECT_TRUE(ListFolder(dir / "missing").empty());
}

TEST(Files, FindFileNoCasePrefersTheExactSpellingAndSkipsFolders) {
    TestSupport::TempFolder dir;
    dir.WriteText("Units.TXT", "x");
    dir.MakeFolder("maps.scn");
    EXPECT_EQ(FindFileNoCase(dir.Path(), "units.txt"), "Units.TXT");
    EXPECT_EQ(FindFileNoCase(dir.Path(), "UNITS.TXT"), "Units.TXT");
    EXPECT_EQ(FindFileNoCase(dir.Path(), "maps.scn"), "");
    EXPECT_EQ(FindFileNoCase(dir.Path(), "../x"), "");
    EXPECT_EQ(FindFileNoCase(dir.Path(), ""), "");
    // Two spellings now stand side by side, which takes a case-sensitive file system; before this
    // the lookup fell back to the other spelling.
    dir.WriteText("units.txt", "y");
    EXPECT_EQ(FindFileNoCase(dir.Path(), "units.txt"), "units.txt");
}

TEST(Files, MasksMatchWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {{"game1.sav", "*.sav", true}, {"GAME1.SAV", "*.sav", true}, {"game1.sav", "*.*", true},
                 {"noext", "*.*", true},       {"auto02.sav", "auto??.sav", true}, {"auto2.sav", "auto??.sav", false},
                 {"a.sav.bak", "*.sav", false}, {"abcabd", "*abd", true}, {"x", "", false}};
    for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(Files, CreateRenameDelete) {
    TestSupport::TempFolder dir;
    EXPECT_TRUE(CreateFolder(dir / "a/b/c"));
    EXPECT_TRUE(FolderExists(dir / "a/b/c"));
    dir.WriteText("a/f", "1");
    dir.WriteText("a/g", "2");
    // Renaming onto an existing file replaces it: a/g held "2" and reads "1" afterwards.
    EXPECT_TRUE(RenameFile(dir / "a/f", dir / "a/g"));
    EXPECT_EQ(dir.ReadBytes("a/g"), std::vector<uint8_t>{'1'});
    EXPECT_TRUE(DeleteFile(dir / "a/g"));
    EXPECT_FALSE(FileExists(dir / "a/g"));
    EXPECT_FALSE(DeleteFile(dir / "a/g"));
}

TEST(Files, FlushesReachTheDiskOrSayTheyCouldNot) {
    TestSupport::TempFolder dir;
    dir.WriteText("a.sav", "saved");
    EXPECT_TRUE(FlushFile(dir / "a.sav"));
    EXPECT_TRUE(FlushFolder(dir.Path()));
    EXPECT_FALSE(FlushFile(dir / "missing.sav"));
    EXPECT_FALSE(FlushFolder(dir / "missing/"));
    EXPECT_FALSE(FlushFolder(dir / "a.sav")) << "a file is no folder";
}
