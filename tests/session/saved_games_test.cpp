// Saved games and the campaign, in the game started headless on the sample data: a save that
// reads back to the same bytes, the save folder made when missing, a save that fails at any point
// keeping the old one, loads that fail leaving the running game as it was, the mission-start
// saves, and the sample campaign played through from its first mission to the credits.
#include "../../tools/mkdata/draw/image_file.cpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <cstring>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "common/sample_pictures.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/video_window.h"
#include "foundation/archive.h"
#include "engine/d3d_framework.h"
#include "foundation/sub_stream.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "services/game_settings.h"
#include "session/save_header.h"
#include "session/saved_games.h"
#include "support/game_fixture.h"
#include "world/army_transfer.h"
#include "world/player.h"
#include "world/unit.h"

using namespace Main;
using namespace GameData;
using SessionTest::GameSession;
namespace fs = std::filesystem;

namespace {

std::string Cp(const char* utf8) { return Platform::Utf8ToCp1250(utf8); }

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TSaveHeader HeaderOf(const std::string& path) {
    Data::TCryptoStream stream(path, Platform::FileMode::OpenRead);
    TSaveHeader header;
    header.LoadFromStream(stream);
    return header;
}

class Saves : public GameSession {
protected:
    void SetUp() override {
        GameSession::SetUp();
        Game->LoadScenario("mission1.scn", 1);
        Game->Active = true;
    }
    void TearDown() override {
        SetSaveFailurePoint(-1);
        GameSession::TearDown();
    }
    std::string Folder() const { return GameSettings.SaveFolder; }
    TScenario& s() { return *Game->Scenario; }
};

TEST_F(Saves, ASaveReadsBackToTheSameBytesInAFolderMadeForIt) {
    ASSERT_FALSE(Folder().empty());
    fs::remove_all(Folder());
    s().Players[1]->Gold = 4321;
    s().Day = 7;
    Game->SaveGame("01.sav", false, false);
    EXPECT_EQ(Game->MessageLines.back(), Cp("Hra uložená."));
    const TSaveHeader header = HeaderOf(Folder() + "01.sav");
    EXPECT_EQ(header.Mission, 1);
    EXPECT_EQ(header.Round, 7);
    EXPECT_EQ(header.Gold, 4321);
    EXPECT_EQ(std::string(header.ScenarioName), s().Description);
    EXPECT_EQ(header.MissionStart, 0);
    EXPECT_EQ(header.Transfer, 0);

    const TScenario* before = Game->Scenario.get();
    Game->LoadGame("01.sav");
    EXPECT_NE(Game->Scenario.get(), before);
    EXPECT_EQ(Game->MessageLines.back(), Cp("Hra načítaná."));
    EXPECT_EQ(s().Players[1]->Gold, 4321);
    Game->SaveGame("02.sav", false, false);
    const std::vector<uint8_t> first = Bytes(Folder() + "01.sav"), second = Bytes(Folder() + "02.sav");
    // Scrambled under their own names: only the header's bytes after scrambling differ... so
    // compare what they hold.
    Data::TCryptoStream a(Folder() + "01.sav", Platform::FileMode::OpenRead);
    Data::TCryptoStream b(Folder() + "02.sav", Platform::FileMode::OpenRead);
    std::vector<uint8_t> plainA(size_t(a.GetSize())), plainB(size_t(b.GetSize()));
    a.ReadBuffer(plainA.data(), int64_t(plainA.size()));
    b.ReadBuffer(plainB.data(), int64_t(plainB.size()));
    EXPECT_EQ(plainA, plainB);
    EXPECT_NE(first, second) << "each file carries the key of its own name";
}

TEST_F(Saves, ASaveThatFailsAnywhereKeepsTheOldOne) {
    s().Players[1]->Gold = 100;
    Game->SaveGame("03.sav", false, false);
    const std::vector<uint8_t> old = Bytes(Folder() + "03.sav");
    const int64_t size = int64_t(old.size());
    ASSERT_GT(size, kSaveHeaderSize);
    s().Players[1]->Gold = 200;
    // Inside the header, at its end, all through the scenario, at the last byte and at the rename.
    std::vector<int64_t> points = {0, 1, 4, 145, kSaveHeaderSize - 1, kSaveHeaderSize, size - 1, size, size + 10};
    for (int64_t p = kSaveHeaderSize + 1; p < size; p += (size - kSaveHeaderSize) / 23 + 1) points.push_back(p);
    for (int64_t point : points) {
        SCOPED_TRACE(point);
        SetSaveFailurePoint(point);
        EXPECT_THROW(Game->SaveGame("03.sav", false, false), Platform::EStreamError);
        EXPECT_EQ(Bytes(Folder() + "03.sav"), old);
        EXPECT_FALSE(fs::exists(Folder() + "03.sav.tmp"));
    }
    SetSaveFailurePoint(-1);
    Game->LoadGame("03.sav");
    EXPECT_EQ(s().Players[1]->Gold, 100);
}

// A crash of the system must leave the old save or the whole new one: the temporary file is
// flushed before it takes the slot's name, and the folder before and after, so the rename lasts.
TEST_F(Saves, TheSaveIsOnTheDiskBeforeItTakesTheSlotsName) {
    Game->SaveGame("05.sav", false, false);
    // What an earlier run left half written goes too.
    std::ofstream(Folder() + "05.sav.tmp") << "half a save";
    struct Flush {
        std::string path;
        bool folder, temporaryThere, saveThere;
    };
    std::vector<Flush> flushes;
    int64_t flushedSize = -1;
    Platform::SetFlushObserver([&](const std::string& path, bool folder) {
        flushes.push_back({path, folder, fs::exists(Folder() + "05.sav.tmp"), fs::exists(Folder() + "05.sav")});
        if (!folder) flushedSize = int64_t(fs::file_size(path));
    });
    s().Players[1]->Gold = 777;
    Game->SaveGame("05.sav", false, false);
    Platform::SetFlushObserver(nullptr);
    ASSERT_EQ(flushes.size(), 3u);
    EXPECT_EQ(flushes[0].path, Folder() + "05.sav.tmp");
    EXPECT_FALSE(flushes[0].folder);
    EXPECT_EQ(flushedSize, int64_t(fs::file_size(Folder() + "05.sav"))) << "flushed whole";
    EXPECT_TRUE(flushes[1].folder && flushes[1].temporaryThere) << "the folder before the rename";
    EXPECT_TRUE(flushes[2].folder && !flushes[2].temporaryThere && flushes[2].saveThere) << "and after it";
    EXPECT_EQ(flushes[2].path, Folder());
    EXPECT_EQ(HeaderOf(Folder() + "05.sav").Gold, 777);
}

TEST_F(Saves, ALoadThatFailsLeavesTheRunningGameAsItWas) {
    Game->SaveGame("04.sav", false, false);
    fs::copy_file(Folder() + "04.sav", Folder() + "05.sav");
    // A mission number the campaign does not have.
    auto rewrite = [&](const std::string& name, int32_t mission, bool signature) {
        Data::TCryptoStream in(Folder() + "04.sav", Platform::FileMode::OpenRead);
        std::vector<uint8_t> plain(size_t(in.GetSize()));
        in.ReadBuffer(plain.data(), int64_t(plain.size()));
        std::memcpy(&plain[4], &mission, 4);
        if (!signature) plain[0] = 'X';
        Data::TCryptoStream out(Folder() + name, Platform::FileMode::Create);
        out.WriteBuffer(plain.data(), int64_t(plain.size()));
    };
    rewrite("06.sav", 0, true);
    rewrite("07.sav", 31, true);
    rewrite("08.sav", Data2::GlobalData->Campaign.Count + 1, true);
    rewrite("09.sav", 1, false);
    {
        std::ofstream cut(Folder() + "10.sav", std::ios::binary);
        const std::vector<uint8_t> whole = Bytes(Folder() + "04.sav");
        cut.write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size() / 2));
    }
    TScenario* running = Game->Scenario.get();
    for (const char* name : {"05.sav", "06.sav", "07.sav", "08.sav", "09.sav", "10.sav", "missing.sav"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Game->LoadGame(name), std::exception);
        EXPECT_EQ(Game->Scenario.get(), running);
        EXPECT_EQ(Game->Mission, 1);
    }
}

TEST_F(Saves, MissionStartSavesCarryTheTransferFromTheThirdMissionOn) {
    for (int mission : {1, 2, 3}) {
        Game->Mission = mission;
        Game->SaveMissionStart();
        const TSaveHeader header = HeaderOf(Folder() + MissionStartSaveName(mission));
        EXPECT_EQ(header.MissionStart, 1) << mission;
        EXPECT_EQ(header.Transfer, mission >= 3 ? 1 : 0) << mission;
    }
    EXPECT_EQ(MissionStartSaveName(3), "auto03.sav");
    EXPECT_TRUE(fs::exists(Folder() + "auto01.sav"));
}

// A mission-start save is made before the mission is first shown, while the screen still holds
// the black last frame of the loading screen: its picture is of the mission's map all the same.
TEST_F(Saves, AMissionStartSaveShowsTheMissionsMap) {
    Platform::BltFx black;
    D3DFrame::D3DFramework->GetBackBuffer()->Blt(nullptr, nullptr, nullptr,
                                                 Platform::BLT_COLORFILL | Platform::BLT_WAIT, &black);
    Game->SaveMissionStart();
    const TSaveHeader header = HeaderOf(Folder() + MissionStartSaveName(1));
    std::set<uint16_t> colours;
    for (int i = 0; i < kThumbnailBytes; i += 2) colours.insert(uint16_t(header.Thumbnail[i] | header.Thumbnail[i + 1] << 8));
    EXPECT_GT(colours.size(), 100u) << "ground, woods and towns, not one colour";
    MkData::Image picture(kThumbnailWidth, kThumbnailHeight);
    for (int y = 0; y < kThumbnailHeight; ++y)
        for (int x = 0; x < kThumbnailWidth; ++x) {
            const uint8_t* p = header.Thumbnail + y * kThumbnailPitch + 2 * x;
            picture.at(x, y) = 0xFF000000u | TestSupport::RGBOf565(uint16_t(p[0] | p[1] << 8));
        }
    MkData::SaveImage(picture, TestSupport::PictureFolder() + "save-mission-start.png");
    // The game's own screen is left as it was.
    uint16_t corner = 1;
    std::memcpy(&corner, D3DFrame::D3DFramework->GetBackBuffer()->PixelAt(400, 300), 2);
    EXPECT_EQ(corner, 0);
}

TEST_F(Saves, APlayerOfAnotherMachineIsPlayedByTheComputerAfterLoading) {
    s().Players[2]->Controller = kControllerRemote;
    Game->SaveGame("11.sav", false, false);
    Game->LoadGame("11.sav");
    EXPECT_EQ(s().Players[2]->Controller, kControllerComputer);
}

// The sample campaign played through: at each of player 1's turns the test lets player 1 win.
class Campaign : public GameSession {
protected:
    TScenario& s() { return *Game->Scenario; }
    void WaitForHumanTurn() {
        ASSERT_TRUE(TickUntil([&] {
            return Game->Scenario && s().CurrentPlayerIndex == 1 && s().Players[1]->GetResult() != arPending &&
                   s().Players[1]->Mailbox.Kind == paNone;
        }));
    }
    // Player 1's global goes to 0 (the highest one at 0 wins); the next result ends the mission.
    void Win() {
        const int32_t mission = Game->Mission;
        s().GlobalVariables[1] = 0;
        s().Players[1]->PostAction(true, MakeAction(paResult, {arDone}));
        ASSERT_TRUE(TickUntil([&] { return Game->Mission != mission || !Game->Scenario; }));
    }
};

TEST_F(Campaign, IsPlayedFromTheFirstMissionToTheCreditsCarryingTheArmy) {
    const Data2::TCampaign& campaign = Data2::GlobalData->Campaign;
    ASSERT_GE(campaign.Count, 3);
    auto fileGold = [](const char* name) {
        TScenario file(0, AIHandler::MakeAIHandler);
        file.LoadFromArchive(*Data2::ScenarioArchive, name);
        return file.Players[1]->Gold;
    };
    Game->LoadScenario(campaign.Names[0], 1);
    Game->SaveMissionStart();
    TGameParams params;
    params.SetDefaults();
    Game->StartGame(params);
    EXPECT_EQ(s().Players[1]->Gold, fileGold(campaign.Names[0]));

    for (int mission = 1; mission <= campaign.Count; ++mission) {
        SCOPED_TRACE(mission);
        WaitForHumanTurn();
        EXPECT_EQ(Game->Mission, mission);
        const TSaveHeader start = HeaderOf(GameSettings.SaveFolder + MissionStartSaveName(mission));
        EXPECT_EQ(start.Mission, mission);
        EXPECT_EQ(start.Transfer, mission >= 3 ? 1 : 0);
        std::vector<int32_t> army;
        for (TUnit* unit : s().Units)
            if (unit->GetPlayer() == s().Players[1]) army.push_back(unit->ID);
        EXPECT_FALSE(army.empty());
        TPlayer* player = s().Players[1];
        player->Gold = 1000 * mission;
        player->SeenPrototypes.Add(7000 + mission);
        const std::vector<int32_t> seen(player->SeenPrototypes.begin(), player->SeenPrototypes.end());
        const size_t books = briefings.size();
        EXPECT_GE(talk.answered, mission) << "every mission opens with a talk page";
        Win();
        // The first mission won plays the fourth video, the last one the fifth.
        if (mission == 1 || mission == campaign.Count) {
            EXPECT_EQ(VideoWindow->FileName,
                      Data::DataPath + "Video/" + Data2::MainData->VideoNames[mission == 1 ? 3 : 4]);
        }
        if (mission == campaign.Count) break;
        ASSERT_NE(Game->Scenario, nullptr);
        EXPECT_EQ(briefings.size(), books + 1) << "the next mission's briefing";
        player = s().Players[1];
        // The gold of the first mission stays behind; later missions add theirs.
        EXPECT_EQ(player->Gold, fileGold(campaign.Names[mission]) + (mission == 1 ? 0 : 1000 * mission));
        // The creatures seen so far stay seen (the new map adds what its own units show).
        const std::vector<int32_t> now(player->SeenPrototypes.begin(), player->SeenPrototypes.end());
        ASSERT_GE(now.size(), seen.size());
        EXPECT_EQ(std::vector<int32_t>(now.begin(), now.begin() + std::ptrdiff_t(seen.size())), seen);
        // From the third mission on the army of the last one comes along: the heroes under
        // their IDs, the others under new ones.
        if (mission + 1 >= 3) {
            int own = 0;
            for (TUnit* unit : s().Units) own += unit->GetPlayer() == player;
            EXPECT_GE(own, int(army.size()));
            for (int32_t id : army) {
                TUnit* unit = s().Units.FindByID(id);
                if (unit) {
                    EXPECT_EQ(unit->GetPlayer(), player) << id;
                }
            }
            TUnit* boris = s().Units.FindByID(900);
            ASSERT_NE(boris, nullptr);
            EXPECT_EQ(boris->GetPlayer(), player);
        }
    }
    EXPECT_EQ(Game->Scenario, nullptr);
    EXPECT_FALSE(Game->Active);
    EXPECT_TRUE(MainMenu->IsVisible());
    EXPECT_EQ(credits, 1);
}

TEST_F(Campaign, ADefeatEndsAtTheMenuWithTheScenarioClosed) {
    Game->LoadScenario(Data2::GlobalData->Campaign.Names[0], 1);
    TGameParams params;
    params.SetDefaults();
    Game->StartGame(params);
    WaitForHumanTurn();
    s().GlobalVariables[2] = 0;  // the enemy's global: player 2 wins
    const int video = 6 + std::clamp(int((s().MissionLimits >> 8) & 0xFF), 0, 3);
    s().Players[1]->PostAction(true, MakeAction(paResult, {arDone}));
    ASSERT_TRUE(TickUntil([&] { return !Game->Scenario; }));
    EXPECT_EQ(VideoWindow->FileName, Data::DataPath + "Video/" + Data2::MainData->VideoNames[video - 1]);
    EXPECT_FALSE(Game->Active);
    EXPECT_TRUE(MainMenu->IsVisible());
    EXPECT_EQ(Game->Mission, 1);
    EXPECT_EQ(credits, 0);
}

}  // namespace
