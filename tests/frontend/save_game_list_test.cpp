// The save list against a folder of fixture saves: which names count, damaged files left out,
// the order newest first, the lowest free slot, and the date text.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "foundation/sub_stream.h"
#include "frontend/save_game_list.h"
#include "platform/files.h"

using namespace Main;

TEST(SaveNames, TheThreeFormsCountWithoutRegardToCase) {
    struct Case {
        const char* name;
        int32_t slot;
    };
    const Case cases[] = {
        {"00.sav", 0},       {"42.SAV", 42},      {"99.sav", 99},      {"autosave.sav", 0},
        {"AUTOSAVE.SAV", 0}, {"Auto03.sav", 3},   {"auto17.sav", 17},  {"autoab.sav", 0},
        {"auto-1.sav", -1},  {"auto+5.sav", 5},   {"save1.sav", -1},   {"7.sav", -1},
        {"123.sav", -1},     {"auto3.sav", -1},   {"autosaves.sav", -1}, {"a1.sav", -1},
        {"0x.sav", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(SaveSlotOfName(c.name), c.slot) << c.name;
}

namespace {

class SaveFolder : public ::testing::Test {
protected:
    // Writes a save header scrambled under keyName (the file's own name unless given).
    void WriteSave(const std::string& name, int32_t mission, int32_t round, bool missionStart, int64_t time,
                   const std::string& keyName = "") {
        TSaveHeader header;
        header.Mission = mission;
        std::snprintf(header.ScenarioName, kSaveTitleSize, "Mission %d", mission);
        header.Round = round;
        header.Gold = 100 * round;
        header.MissionStart = missionStart ? 1 : 0;
        header.Thumbnail[0] = uint8_t(round);
        {
            Data::TCryptoStream s(folder / name, Platform::FileMode::Create, keyName.empty() ? name : keyName);
            header.SaveToStream(s);
            // The scenario state would follow; the list never reads it.
            s.WriteValue<uint32_t>(0x4E454353);
        }
        SetTime(name, time);
    }
    void SetTime(const std::string& name, int64_t time) {
        utimbuf t{time_t(time), time_t(time)};
        utime((folder / name).c_str(), &t);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const TSaveGame* s : list) names.push_back(s->FileName);
        return names;
    }

    TestSupport::TempFolder folder;
    Data::TObjectList<TSaveGame> list{true};
    int32_t firstFree = -2;
};

}  // namespace

TEST_F(SaveFolder, ListsReadableSavesNewestFirstAndSkipsTheRest) {
    WriteSave("00.sav", 2, 7, false, 1000);
    WriteSave("autosave.sav", 2, 9, false, 3000);
    WriteSave("Auto03.sav", 3, 1, true, 2000);
    WriteSave("save1.sav", 1, 1, false, 4000);  // readable, but not a save name
    WriteSave("12.txt", 1, 1, false, 4000);
    // Damaged or foreign files under save names.
    folder.WriteBytes("05.sav", std::vector<uint8_t>(100, 0));
    WriteSave("06.sav", 1, 1, false, 5000, "other.sav");  // copied from another name: scrambled wrong
    {
        TSaveHeader bad;
        std::memset(bad.ScenarioName, 'x', kSaveTitleSize);  // no NUL in the title
        Data::TCryptoStream s(folder / "07.sav", Platform::FileMode::Create);
        bad.SaveToStream(s);
    }
    {
        TSaveHeader bad;
        bad.Signature = 0x45564152;  // "RAVE"
        Data::TCryptoStream s(folder / "08.sav", Platform::FileMode::Create);
        bad.SaveToStream(s);
    }
    {
        // Cut off before the end of the header.
        TSaveHeader whole;
        Platform::MemoryStream m;
        whole.SaveToStream(m);
        Data::TCryptoStream s(folder / "10.sav", Platform::FileMode::Create);
        s.WriteBuffer(m.Bytes().data(), kSaveHeaderSize - 1);
    }
    folder.MakeFolder("09.sav");

    ScanSaveFolder(folder.Path(), list, firstFree);
    EXPECT_EQ(Names(), (std::vector<std::string>{"autosave.sav", "Auto03.sav", "00.sav"}));
    ASSERT_EQ(list.Count(), 3);
    const TSaveGame& autoSave = *list[1];
    EXPECT_EQ(autoSave.Slot, 3);
    EXPECT_EQ(autoSave.MissionStart, 1);
    EXPECT_EQ(autoSave.Header.Mission, 3);
    EXPECT_STREQ(autoSave.Header.ScenarioName, "Mission 3");
    EXPECT_EQ(autoSave.FileTime, 2000);
    const TSaveGame& slot0 = *list[2];
    EXPECT_EQ(slot0.Header.Round, 7);
    EXPECT_EQ(slot0.Header.Gold, 700);
    EXPECT_EQ(slot0.Header.Thumbnail[0], 7);
    EXPECT_EQ(slot0.MissionStart, 0);
    // Slot 0 is taken twice (00 and autosave) and 3 by the mission start: 1 is free.
    EXPECT_EQ(firstFree, 1);

    // A scan starts from nothing.
    Platform::DeleteFile(folder / "autosave.sav");
    Platform::DeleteFile(folder / "00.sav");
    ScanSaveFolder(folder.Path(), list, firstFree);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Auto03.sav"}));
    EXPECT_EQ(firstFree, 0);
}

TEST_F(SaveFolder, TheFreeSlotFollowsWhatIsTaken) {
    ScanSaveFolder(folder.Path(), list, firstFree);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(firstFree, 0) << "an empty folder";
    ScanSaveFolder(folder / "missing/", list, firstFree);
    EXPECT_EQ(firstFree, 0) << "no folder at all";

    WriteSave("autosave.sav", 1, 1, false, 10);
    ScanSaveFolder(folder.Path(), list, firstFree);
    EXPECT_EQ(firstFree, 1) << "the autosave holds slot 0";

    for (int slot = 0; slot < kSaveSlots; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.sav", slot);
        WriteSave(name, 1, slot, false, 100 + slot);
    }
    ScanSaveFolder(folder.Path(), list, firstFree);
    EXPECT_EQ(list.Count(), 101);
    EXPECT_EQ(firstFree, -1) << "all hundred taken";
    EXPECT_EQ(list[0]->FileName, "99.sav");
}

// A crash while a save was written leaves the slot's temporary file: listing the folder removes
// it, and nothing that is not a save's.
TEST_F(SaveFolder, ListingRemovesTheTemporaryFilesOfSaves) {
    WriteSave("04.sav", 1, 1, false, 10);
    for (const char* name : {"04.sav.tmp", "05.sav.tmp", "AUTOSAVE.SAV.TMP", "auto03.sav.tmp", "notes.sav.tmp", "05.tmp"})
        folder.WriteText(name, "half a save");
    ScanSaveFolder(folder.Path(), list, firstFree);
    EXPECT_EQ(Names(), std::vector<std::string>{"04.sav"});
    std::vector<std::string> left;
    for (const Platform::FileInfo& entry : Platform::ListFolder(folder.Path())) left.push_back(entry.Name);
    EXPECT_EQ(left, (std::vector<std::string>{"04.sav", "05.tmp", "notes.sav.tmp"}));
}

TEST(SaveTime, UnitedStatesDateAndTime) {
    const char* kept = std::getenv("TZ");
    const std::string old = kept ? kept : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(SaveTimeText(1709827509), "3/7/2024  4:05:09 PM");
    EXPECT_EQ(SaveTimeText(1704067200), "1/1/2024  12:00:00 AM");
    EXPECT_EQ(SaveTimeText(1704110400 + 59), "1/1/2024  12:00:59 PM");
    EXPECT_EQ(SaveTimeText(1735689599), "12/31/2024  11:59:59 PM");
    if (kept)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
