/*
 * Exercises IniFile on small files in a temporary folder: lookups with defaults, number and
 * boolean parsing, and writes that must change no other line. Each test starts from exact bytes or
 * from no file at all, then checks the values read back or compares the whole file byte for byte.
 */
#include <gtest/gtest.h>

#include "common/temp_folder.h"
#include "platform/ini.h"

using namespace Platform;

TEST(IniFile, ReadsLikeTheProfileFunctions) {
    TestSupport::TempFolder dir;
    dir.WriteText("t.ini",
                  "; a comment\r\n[main]\r\n  DataPath =  \"D:\\Games\\Data\"  \r\nEmpty=\r\n"
                  "Num = -12\r\nBad=12x\r\n[Other]\nDataPath=no\n");
    IniFile ini(dir / "t.ini");
    // Names match in any case, blanks around key and value are trimmed, and the enclosing quotes
    // are stripped.
    EXPECT_EQ(ini.ReadString("MAIN", "datapath", "def"), "D:\\Games\\Data");
    // A key with nothing after its equals sign is present, so it reads as empty and not as the
    // default.
    EXPECT_EQ(ini.ReadString("Main", "Empty", "def"), "");
    EXPECT_EQ(ini.ReadString("Main", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nowhere", "DataPath", "def"), "def");
    EXPECT_EQ(ini.ReadString("other", "DataPath", "def"), "no");
    EXPECT_EQ(ini.ReadInteger("Main", "Num", 5), -12);
    // The whole value must be a number: 12x gives the default 5, not 12.
    EXPECT_EQ(ini.ReadInteger("Main", "Bad", 5), 5);
    EXPECT_EQ(ini.ReadInteger("Main", "Empty", 5), 5);
    EXPECT_TRUE(ini.ReadBool("Main", "Num", false));
    EXPECT_TRUE(ini.ValueExists("main", "EMPTY"));
    EXPECT_FALSE(ini.SectionExists("none"));
}

TEST(IniFile, MissingFileReadsAsDefaultsAndWritingCreatesIt) {
    TestSupport::TempFolder dir;
    {
        IniFile ini(dir / "s.ini");
        EXPECT_EQ(ini.ReadInteger("Settings", "Difficulty", 1), 1);
        ini.WriteInteger("Settings", "Difficulty", 2);
        ini.WriteBool("Settings", "ConfirmEndTurn", false);
    }
    // The first object is gone by now, so these values can come only from the file.
    IniFile again(dir / "s.ini");
    EXPECT_EQ(again.ReadInteger("Settings", "Difficulty", 1), 2);
    EXPECT_FALSE(again.ReadBool("Settings", "ConfirmEndTurn", true));
}

TEST(IniFile, WritingKeepsOtherSectionsKeysAndComments) {
    TestSupport::TempFolder dir;
    dir.WriteText("s.ini", "[Settings]\r\n; keep me\r\nMusicVolume=50\r\n\r\n[Mine]\r\nX=1\r\n");
    IniFile ini(dir / "s.ini");
    // The matched line is rewritten with the caller's spelling of the key, while the section
    // header keeps its own.
    ini.WriteInteger("settings", "musicvolume", 70);
    // A new key goes behind the section's last entry, ahead of the blank line that parts it from
    // [Mine].
    ini.WriteInteger("Settings", "SFXVolume", 80);
    std::vector<uint8_t> bytes = dir.ReadBytes("s.ini");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "[Settings]\r\n; keep me\r\nmusicvolume=70\r\nSFXVolume=80\r\n\r\n[Mine]\r\nX=1\r\n");
}

// Editors save with the UTF-8 mark first: the first section is still found, and the file keeps
// its mark and its one section when written.
TEST(IniFile, AByteOrderMarkIsReadPastAndKept) {
    TestSupport::TempFolder dir;
    dir.WriteText("s.ini", "\xEF\xBB\xBF[Settings]\r\nMusicVolume=40\r\n");
    IniFile ini(dir / "s.ini");
    EXPECT_EQ(ini.ReadInteger("Settings", "MusicVolume", 100), 40);
    ini.WriteInteger("Settings", "SFXVolume", 80);
    std::vector<uint8_t> bytes = dir.ReadBytes("s.ini");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\xEF\xBB\xBF[Settings]\r\nMusicVolume=40\r\nSFXVolume=80\r\n");
}
