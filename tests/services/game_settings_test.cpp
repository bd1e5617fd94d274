// The settings file as the player may leave it: missing, partial, out of range, hand-edited with
// other content; what the game reads from it and what it writes back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/temp_folder.h"
#include "foundation/base.h"
#include "services/game_settings.h"

using namespace Main;

namespace {

// Every test gets a temporary folder of its own as the program folder, where the settings file is
// looked for. Program folder and settings are globals, so both are put back afterwards, or a test
// would leak into others of the same run.
class SettingsFile : public ::testing::Test {
protected:
    SettingsFile() {
        kept_ = Base::ProgramFolder;
        Base::ProgramFolder = folder.Path();
        GameSettings = TGameSettings{};
    }
    ~SettingsFile() override {
        // The old path is restored before the temporary folder goes away, since members are
        // destroyed only after this body.
        Base::ProgramFolder = kept_;
        GameSettings = TGameSettings{};
    }
    // Reads in binary mode, so that line ends appear as they were written on every platform. A
    // missing file gives an empty text.
    std::string Text() const {
        std::ifstream in(folder / kSettingsFileName, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    TestSupport::TempFolder folder;

private:
    std::string kept_;
};

// The order of the fields is the order in which the rows below list their numbers: three volumes,
// speed, difficulty, then the two switches.
struct Values {
    int32_t music, sfx, speech, speed, difficulty;
    bool confirm, cast;
};

// Leaves out the save folder, which does not come from the file and is checked on its own.
Values Of(const TGameSettings& s) {
    return {s.MusicVolume, s.SFXVolume, s.SpeechVolume, s.MovementSpeed, s.Difficulty, s.ConfirmEndTurn,
            s.CastInAutoCombat};
}

// Compares field by field, so a failure names the setting as well as the row it belongs to.
void ExpectValues(const TGameSettings& s, const Values& v, const char* what) {
    Values got = Of(s);
    EXPECT_EQ(got.music, v.music) << what;
    EXPECT_EQ(got.sfx, v.sfx) << what;
    EXPECT_EQ(got.speech, v.speech) << what;
    EXPECT_EQ(got.speed, v.speed) << what;
    EXPECT_EQ(got.difficulty, v.difficulty) << what;
    EXPECT_EQ(got.confirm, v.confirm) << what;
    EXPECT_EQ(got.cast, v.cast) << what;
}

TEST_F(SettingsFile, ReadsWhatTheFileHoldsWithDefaultsAndLimits) {
    const Values defaults{100, 100, 100, 2, 1, true, true};
    struct Case {
        const char* what;
        const char* text;  // null: no file
        Values expected;
    };
    // Speed is held to 0 to 4 and difficulty to 0 to 2, so 9 becomes 4 and -3 becomes 0, while
    // volumes pass unlimited, even -50 or 5000. A number must be readable as a whole: "3x" gives
    // the default 2 and not 3, and 99999999999 exceeds 2147483647 and gives 100.
    const Case cases[] = {
        {"no file", nullptr, defaults},
        {"an empty file", "", defaults},
        {"another section only", "[Other]\r\nMusicVolume=5\r\n", defaults},
        {"every value",
         "[Settings]\r\nMusicVolume=10\r\nSFXVolume=20\r\nSpeechVolume=30\r\nMovementSpeed=3\r\nDifficulty=0\r\n"
         "ConfirmEndTurn=0\r\nCastInAutoCombat=0\r\n",
         {10, 20, 30, 3, 0, false, false}},
        {"speed and difficulty above and below their ranges", "[Settings]\nMovementSpeed=9\nDifficulty=-3\n",
         {100, 100, 100, 4, 0, true, true}},
        {"speed below, difficulty above", "[Settings]\nMovementSpeed=-1\nDifficulty=7\n",
         {100, 100, 100, 0, 2, true, true}},
        {"volumes as they stand", "[Settings]\nMusicVolume=-50\nSFXVolume=5000\nSpeechVolume=0\n",
         {-50, 5000, 0, 2, 1, true, true}},
        {"any non-zero number is true", "[Settings]\nConfirmEndTurn=2\nCastInAutoCombat=-1\n",
         {100, 100, 100, 2, 1, true, true}},
        {"unreadable numbers give the defaults",
         "[Settings]\nMusicVolume=abc\nMovementSpeed=3x\nDifficulty=\nConfirmEndTurn=yes\n", defaults},
        {"a number too big for 32 bits gives the default", "[Settings]\nSFXVolume=99999999999\n", defaults},
        {"names without regard to case, blanks and quotes around values",
         "[SETTINGS]\n  musicvolume =  7 \nsfxVOLUME=\"8\"\n", {7, 8, 100, 2, 1, true, true}},
    };
    for (const Case& c : cases) {
        // Clears away the file of the row before, or the row without a file would read it. When
        // there is nothing to remove the call just fails, which does no harm.
        std::remove((folder / kSettingsFileName).c_str());
        if (c.text) folder.WriteText(kSettingsFileName, c.text);
        // Values left from before do not survive a missing key.
        GameSettings = TGameSettings{"kept/", 1, 2, 3, 4, 0, false, false};
        LoadSettings();
        ExpectValues(GameSettings, c.expected, c.what);
        // Loading leaves the save folder as it was, unlike the other settings, which fall back to
        // their defaults.
        EXPECT_EQ(GameSettings.SaveFolder, "kept/") << c.what;
    }
}

TEST_F(SettingsFile, SavingWritesEveryValueAndKeepsTheRestOfTheFile) {
    // A file as a player might have edited it: a comment, a foreign section and an unknown key,
    // all of which have to survive, and an old volume that has to be replaced.
    folder.WriteText(kSettingsFileName,
                     "; the player's note\r\n[Other]\r\nKey=1\r\n\r\n[Settings]\r\nUnknown=x\r\nMusicVolume=1\r\n");
    GameSettings = TGameSettings{"Save/", 40, 50, 60, 0, 2, false, true};
    SaveSettings();

    const std::string text = Text();
    for (const char* kept : {"; the player's note", "[Other]\r\nKey=1", "Unknown=x"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    // The line end belongs to the searched text, so the whole value is compared. The old line must
    // be gone as well, which shows that the value was replaced in place and not added a second
    // time.
    EXPECT_NE(text.find("MusicVolume=40\r\n"), std::string::npos);
    EXPECT_EQ(text.find("MusicVolume=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("ConfirmEndTurn=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("CastInAutoCombat=1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Save/"), std::string::npos) << "the save folder is never stored";

    // Back to the defaults first, so that the values compared below can come only from the file.
    GameSettings = TGameSettings{};
    LoadSettings();
    ExpectValues(GameSettings, {40, 50, 60, 0, 2, false, true}, "read back");
}

TEST_F(SettingsFile, SavingCreatesTheFileAndWritesLimitedValues) {
    folder.WriteText(kSettingsFileName, "[Settings]\nMovementSpeed=12\n");
    // The 12 is limited to 4 on loading, and that 4 is what gets saved.
    LoadSettings();
    // Without the file, saving has to create it along with its section header.
    std::remove((folder / kSettingsFileName).c_str());
    SaveSettings();
    // The header and the first key are searched as one text, so the volume must follow directly
    // below the section's name.
    EXPECT_NE(Text().find("[Settings]\r\nMusicVolume=100\r\n"), std::string::npos);
    EXPECT_NE(Text().find("MovementSpeed=4\r\n"), std::string::npos);
}

}  // namespace
