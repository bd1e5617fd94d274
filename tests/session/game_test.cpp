// The game session in the running game (started headless on the sample data): its parameters,
// the scenarios it loads, how a game starts in each mode (viewing player, controllers, the
// generators), the briefing before it, and the ways back to the menu.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/random.h"
#include "platform/codepage.h"
#include "platform/input.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "support/game_fixture.h"
#include "widgets/briefing.h"
#include "widgets/game_choice.h"
#include "widgets/game_widgets.h"
#include "world/rule_helpers.h"

using namespace Main;
using SessionTest::GameSession;

namespace {

// Each test drives the session object through its own calls and then reads back its state. A
// scenario has to be loaded before a game can start. StartGame carries the parameters into that
// scenario, sets the random generators, shows the briefing and marks the session active. Returning
// to the menu clears that mark but keeps the scenario until it is closed. Values are often set to
// something unusual first, so that a later check shows the call itself changed or kept them.
TEST(GameParams, DefaultsMakeSlotOneTheLocalHumanAgainstComputers) {
    TGameParams p;
    p.Mode = gmNetworkWatcher;
    p.Players[3].Name = "Kept";
    for (TPlayerParams& slot : p.Players) slot.Type = GameData::kControllerRemote;
    p.SetDefaults();
    EXPECT_EQ(p.Mode, gmSinglePlayer);
    // Slot 1 alone gets type 0, the local human. The loop above made every slot remote, so each
    // value here must have been written by SetDefaults.
    const uint8_t types[] = {1, 0, 1, 1, 1};
    for (int i = 0; i < GameData::kMaxPlayers; ++i) EXPECT_EQ(p.Players[i].Type, types[i]) << i;
    // SetDefaults resets the mode and the controller types but leaves a name that was already
    // entered.
    EXPECT_EQ(p.Players[3].Name, "Kept");
}

TEST_F(GameSession, ThePlayerColourFollowsTheCurrentPlayersIndex) {
    EXPECT_EQ(Game->GetCurrentPlayerColor(), 0u) << "no scenario";
    // The member answers 0 without a scenario, while the free function returns an empty optional,
    // so callers can tell "no game" from a colour.
    EXPECT_EQ(CurrentPlayerColor(), std::nullopt) << "answer lines draw nothing without a game";
    Game->LoadScenario("mission1.scn", 1);
    // Indices 5 and -1 belong to no player and fall back to the colour of index 0.
    const std::pair<int16_t, uint32_t> table[] = {{0, 0xC8C8C8}, {1, 0x0083E9}, {2, 0xD45C5C}, {3, 0x8CD27E},
                                                  {4, 0xD8E78B}, {5, 0xC8C8C8}, {-1, 0xC8C8C8}};
    for (auto [index, colour] : table) {
        Game->Scenario->CurrentPlayerIndex = index;
        EXPECT_EQ(Game->GetCurrentPlayerColor(), colour) << index;
        EXPECT_EQ(CurrentPlayerColor(), std::optional<uint32_t>(colour)) << index;
    }
}

TEST_F(GameSession, LoadsAScenarioOrLeavesNone) {
    Game->LoadScenario("mission1.scn", 1);
    ASSERT_NE(Game->Scenario, nullptr);
    EXPECT_EQ(Game->Scenario->Description, Platform::Utf8ToCp1250("Pohraničná stráž"));
    EXPECT_EQ(Game->Mission, 1);
    // A mode other than the default, so that the check after the failed load proves the load reset
    // it.
    Game->Mode = gmNetworkPlayer;
    // The exception reaches the caller, yet by then the old scenario is gone and the mode is back
    // to single player.
    EXPECT_THROW(Game->LoadScenario("nowhere.scn", 2), Platform::Exception);
    EXPECT_EQ(Game->Scenario, nullptr) << "the previous scenario is closed, no half-read one is kept";
    EXPECT_EQ(Game->Mode, gmSinglePlayer);
}

TEST_F(GameSession, AGameStartsByItsModeWithItsPlayersAndGenerators) {
    using GameData::kControllerComputer;
    using GameData::kControllerHuman;
    using GameData::kControllerRemote;
    struct Case {
        const char* what;
        uint8_t mode;
        uint8_t types[3];
        int viewing;  // player index, -1 none
    };
    const Case cases[] = {
        {"mode 0: player 1 views", gmSinglePlayer, {kControllerComputer, kControllerHuman, kControllerComputer}, 1},
        {"mode 0: player 1 views even when another is the first human", gmSinglePlayer,
         {kControllerComputer, kControllerComputer, kControllerHuman}, 1},
        {"mode 1: the first local human views", gmNetworkPlayer,
         {kControllerRemote, kControllerRemote, kControllerHuman}, 2},
        {"mode 2: nobody views", gmNoViewer, {kControllerComputer, kControllerHuman, kControllerComputer}, -1},
        {"mode 3: player 0 views", gmNetworkWatcher, {kControllerRemote, kControllerRemote, kControllerComputer}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game->LoadScenario("mission1.scn", 1);
        // With no briefing text StartGame opens no book, which the last check of the loop relies
        // on.
        Game->Scenario->BriefingText.clear();
        TGameParams params;
        params.Mode = c.mode;
        // An arbitrary marker, followed from the parameters into the scenario's
        // LocalNetworkPlayer.
        params.LocalPlayer = 77;
        for (int i = 0; i < 3; ++i) {
            params.Players[i].Type = c.types[i];
            params.Players[i].Name = "Hráč " + std::to_string(i);
        }
        // All three generators begin from a known state, so one that StartGame leaves alone can be
        // recognised: outside the network modes the spare one must still be {5, 6}.
        Base::GameRandom = Base::AIRandom = Base::SpareRandom = {5, 6};
        // The clock value is the seed expected below for games that are not networked.
        clock_.Set(123456);
        Game->StartGame(params);

        GameData::TScenario& s = *Game->Scenario;
        EXPECT_EQ(s.ViewingPlayer, c.viewing >= 0 ? s.Players[c.viewing] : nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.Players[i]->Controller, c.types[i]) << i;
            EXPECT_EQ(s.Players[i]->Name, "Hráč " + std::to_string(i)) << i;
        }
        EXPECT_EQ(s.CurrentPlayerIndex, 0);
        EXPECT_EQ(s.Day, 1);
        EXPECT_EQ(s.LocalNetworkPlayer, 77u);
        EXPECT_EQ(Game->Mode, c.mode);
        EXPECT_TRUE(Game->Active);
        EXPECT_EQ(DXWin::WindowSystem->ForcedCursor, nullptr);
        // Network games start every machine from the same states; the others from the clock.
        // Then player 0's turn begins: it draws once from the game's generator, and a player
        // played on a worker seeds the computer players' generator with that draw.
        Base::TRandomState game, ai{5, 6}, spare{5, 6};
        if (c.mode == gmNetworkPlayer || c.mode == gmNetworkWatcher) {
            // The network modes start from zeroed states, each advanced by one draw.
            game = ai = spare = {};
            Base::NextRandom(game);
            Base::NextRandom(ai);
            Base::NextRandom(spare);
        } else {
            Base::SeedRandom(game, 123456);
        }
        // The order matters: this draw comes after the seeding above, and it both advances the
        // expected game state and supplies the seed for the computer players' generator.
        const int32_t draw = Base::NextRandom(game);
        if (c.types[0] != kControllerHuman) Base::SeedRandom(ai, uint32_t(draw));
        EXPECT_EQ(Base::GameRandom, game);
        // A computer player's brain draws from its own generator meanwhile, on its worker.
        if (c.types[0] != kControllerComputer) {
            // In this table only the two network cases get here, as their player 0 is remote; the
            // other three have a computer there.
            EXPECT_EQ(Base::AIRandom, ai);
        }
        EXPECT_EQ(Base::SpareRandom, spare);
        EXPECT_TRUE(briefings.empty()) << "an empty briefing shows nothing";
    }
}

TEST_F(GameSession, TheBriefingShowsItsTitleWithTheFrontEndMusicAndTheMissionsSpeech) {
    Game->LoadScenario("mission1.scn", 1);
    TGameParams params;
    params.SetDefaults();
    Game->StartGame(params);
    // A fatal check, because the next line indexes the first briefing.
    ASSERT_EQ(briefings.size(), 1u);
    // The title is the mission number, a full stop and the scenario's description.
    EXPECT_EQ(briefings[0], Platform::Utf8ToCp1250("1. Pohraničná stráž"));
    // By now the music track has moved on to the map's music, so the briefing's music is checked
    // through the value noted while the book was open.
    EXPECT_EQ(musicDuringBriefing, uint32_t(Data2::GlobalData->MusicIDs[Data2::muBriefing]));
    EXPECT_EQ(Track(GameData::kSpeechTrack).CurrentAudioID, 1u) << "the speech of mission 1";
    EXPECT_FALSE(Track(GameData::kSpeechTrack).RequestPending) << "stopped when the book closed";
    // Then the map's own music.
    EXPECT_EQ(Track(GameData::kMusicTrack).CurrentAudioID, uint32_t(Game->Scenario->MapMusic));
}

TEST_F(GameSession, AStandAloneScenarioHasNoBriefingSpeechAndAnEmptyBriefingNoBook) {
    Game->LoadScenario("mission2.scn", 1);
    Game->Scenario->StandAlone = 1;
    Game->ShowBriefing();
    EXPECT_EQ(briefings.size(), 1u);
    EXPECT_EQ(Track(GameData::kSpeechTrack).CurrentAudioID, 0u);

    // The stand-alone flag is cleared together with the text, so the missing speech can only come
    // from the empty briefing.
    Game->Scenario->BriefingText.clear();
    Game->Scenario->StandAlone = 0;
    Game->ShowBriefing();
    EXPECT_EQ(briefings.size(), 1u) << "no second book";
    EXPECT_EQ(Track(GameData::kSpeechTrack).CurrentAudioID, 0u) << "no speech";
    // The briefing music is requested even when no book opens.
    EXPECT_EQ(Track(GameData::kMusicTrack).CurrentAudioID, uint32_t(Data2::GlobalData->MusicIDs[Data2::muBriefing]));
    // ShowBriefing on its own leaves the wait cursor forced; after a complete StartGame no cursor
    // is forced any more.
    EXPECT_EQ(DXWin::WindowSystem->ForcedCursor, Data2::MainData->CursorSprites[Data2::msWaitCursor]);
}

TEST_F(GameSession, DeactivatingStopsTheSoundsOnceAndReturningToTheMenuKeepsTheScenario) {
    Game->LoadScenario("mission1.scn", 1);
    GameData::PlayAmbientSound(Data2::GlobalData->WeatherSounds[0].SoundID, 100, false, false, true);
    ASSERT_TRUE(GameData::IsAmbientSoundPlaying());
    GameData::PlaySound(Data2::GlobalData->Sounds[Main::isClick], 100);
    const int effect = DSFrame::DSFramework->FirstEffectTrack();
    ASSERT_TRUE(DSFrame::DSFramework->IsTrackPlayingLocked(effect));
    // The session has a scenario but is not active yet, so this call must not start a fade.
    Game->Deactivate();
    EXPECT_FALSE(Track(GameData::kAmbientTrack).Flags & DSFrame::tfFading) << "it was not active";
    Game->Activate();
    // Active is a flag and not a count: after two activations a single return to the menu clears
    // it.
    Game->Activate();
    EXPECT_TRUE(Game->Active);
    // Hidden first, so that the visibility check below shows that the return brought the menu
    // back.
    MainMenu->Hide();
    Game->ReturnToMainMenu(0);
    EXPECT_FALSE(Game->Active);
    EXPECT_TRUE(Track(GameData::kAmbientTrack).Flags & DSFrame::tfFading);
    // The click may already have ended by itself, so its fade is checked only while the track
    // still plays.
    if (DSFrame::DSFramework->IsTrackPlayingLocked(effect)) {
        EXPECT_TRUE(Track(effect).Flags & DSFrame::tfFading);
    }
    EXPECT_TRUE(MainMenu->IsVisible());
    EXPECT_NE(Game->Scenario, nullptr);
    Game->CloseScenario();
    EXPECT_EQ(Game->Scenario, nullptr);
}

}  // namespace
