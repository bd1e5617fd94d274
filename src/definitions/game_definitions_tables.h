// Readers of the small definition tables: the index "default.txt", the sprite-slot and
// video-name tables of the main data, and the interface, window-picture, sound, rule and
// campaign tables of the game definitions. Each reads its table strictly in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "definitions/rule_constants.h"
#include "platform/stream.h"

namespace Data2 {

// Definition files by their position in "default.txt" (counted from 0 here).
enum TDefinitionFile {
    dfMenuSpriteTable = 0,
    dfMenuSpriteList,
    dfVideoTable,
    dfInterfaceSpriteTable,
    dfWindowPictureTable,
    dfRuleTable,
    dfUnitTable,
    dfInterfaceSpriteList,
    dfWindowPictureList,
    dfUnitSpriteList,
    dfEffectAudioList,
    dfMusicAudioList,
    dfSpeechAudioList,
    dfSoundTable,
    dfSpellSpriteList,
    dfSpellTable,
    dfSkillTable,
    dfFontTable,
    dfCount
};

constexpr int kMenuSpriteSlots = 27;
constexpr int kVideoNames = 9;
constexpr int kVideoNameSize = 128;
constexpr int kInterfaceSprites = 1142;
constexpr int kBadgeSheet = 1111;  // interface position of the group badge sheet
constexpr int kWindowPictures = 57;
constexpr int kCampaignNames = 30;
constexpr int kCampaignNameSize = 128;
constexpr int kInterfaceSounds = 19;
constexpr int kWeatherSounds = 4;
constexpr int kMusicIDs = 3;

// The first count names of "default.txt"; further tokens are never read.
std::vector<std::string> ReadDefinitionIndex(Platform::Stream& stream, int count);

void ReadMenuSpriteTable(Platform::Stream& stream, int32_t (&ids)[kMenuSpriteSlots]);
void ReadVideoTable(Platform::Stream& stream, char (&names)[kVideoNames][kVideoNameSize]);

struct TInterfaceSpriteTable {
    int32_t SpriteIDs[kInterfaceSprites];
    int32_t BadgeCellWidth;
    int32_t BadgeCellHeight;
};
void ReadInterfaceSpriteTable(Platform::Stream& stream, TInterfaceSpriteTable& table);

void ReadWindowPictureTable(Platform::Stream& stream, int32_t (&ids)[kWindowPictures]);

struct TWeatherSound {
    int32_t SoundID;
    int32_t Volume;  // percent
};
enum TWeather { wtRain = 0, wtThunder, wtSnow, wtSandStorm };
enum TMusic { muMainMenu = 0, muBriefing, muCredits };

struct TSoundTable {
    int32_t SoundIDs[kInterfaceSounds];  // sound-effect list; 0: none
    TWeatherSound Weather[kWeatherSounds];
    int32_t MusicIDs[kMusicIDs];
};
void ReadSoundTable(Platform::Stream& stream, TSoundTable& table);

struct TCampaign {
    int32_t Count;  // 0 .. kCampaignNames
    char Names[kCampaignNames][kCampaignNameSize];
};
// The 42 rule constants, then the campaign list. A campaign count outside 0 .. 30 is invalid
// data: there are only 30 name fields.
void ReadRuleTable(Platform::Stream& stream, TRuleConstants& rules, TCampaign& campaign);

// Position of the melee hit sound among the interface sounds for a weapon class 1 .. 4 against an
// armour class 1 .. 3; -1 for any other pair (silent).
int HitSoundIndex(int weaponClass, int armourClass);

// A count read from a table, checked before anything is allocated for it: not negative, and not
// more records than the bytes left could hold, each record taking at least tokensPerRecord tokens
// of at least one byte and one separator.
int32_t ReadRecordCount(Platform::Stream& stream, int tokensPerRecord);

}  // namespace Data2
