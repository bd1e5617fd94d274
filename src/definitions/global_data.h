// The game definitions: unit, spell and skill prototypes, the interface's sprites, sounds and
// fonts, the rule constants and the campaign. Built once on the loader's worker thread and read
// by everyone afterwards; only the font reference counts change later, on the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/containers.h"
#include "definitions/font_descriptions.h"
#include "definitions/game_definitions_tables.h"
#include "definitions/prototypes.h"
#include "definitions/rule_constants.h"

namespace Gfx {
class TSprite;
class TSpriteList;
class TFont;
}  // namespace Gfx
namespace Astreams {
class TAudioList;
}

namespace Data2 {

// The fonts the definitions hold from loading to shut-down, by ID.
constexpr int kStandardFonts = 9;
constexpr int32_t kStandardFontIDs[kStandardFonts] = {1, 2, 3, 4, 5, 6, 7, 8, 27};

class TGlobalData {
public:
    // Loads the whole set from the archives. When loading raises, the fonts acquired so far are
    // released, what was built is freed and the error passes on.
    TGlobalData();
    // An empty set that loads nothing, for building definitions by hand.
    struct EmptyTag {};
    explicit TGlobalData(EmptyTag);
    ~TGlobalData();
    TGlobalData(const TGlobalData&) = delete;
    TGlobalData& operator=(const TGlobalData&) = delete;

    Gfx::TSprite* InterfaceSprites[kInterfaceSprites] = {};
    int32_t BadgeCellWidth = 0;
    int32_t BadgeCellHeight = 0;
    int32_t WindowPictureIDs[kWindowPictures] = {};
    TRuleConstants Rules;
    TCampaign Campaign{};
    Data::TDynamicArray<GameData::TUnitPrototype> UnitPrototypes;
    Data::TDynamicArray<GameData::TSpellPrototype> SpellPrototypes;
    Data::TDynamicArray<GameData::TSkillPrototype> SkillPrototypes;

    Gfx::TSpriteList& InterfaceSpriteList() { return *interfaceList_; }
    Gfx::TSpriteList& WindowPictureList() { return *windowList_; }
    Gfx::TSpriteList& UnitSpriteList() { return *unitList_; }
    Gfx::TSpriteList& SpellSpriteList() { return *spellList_; }

    // Fonts 1 to 8 and 27 in that order, held while the definitions live.
    Gfx::TFont* Fonts[kStandardFonts] = {};
    // The font the city screen sets while it is open; its spell list reads it.
    Gfx::TFont* CityScreenFont = nullptr;

    Astreams::TAudioList& EffectList() { return *effectList_; }
    Astreams::TAudioList& MusicList() { return *musicList_; }
    Astreams::TAudioList& SpeechList() { return *speechList_; }
    // The interface sounds, streams of the sound-effect list (null: none).
    GameData::TAudioStreamPtr Sounds[kInterfaceSounds] = {};
    TWeatherSound WeatherSounds[kWeatherSounds] = {};
    int32_t MusicIDs[kMusicIDs] = {};

    // The melee hit sound of a weapon class against an armour class; null when silent.
    GameData::TAudioStreamPtr HitSound(int weaponClass, int armourClass) const;

    // First record with the ID, -1 when there is none.
    int IndexOfUnitPrototype(int32_t id) const;
    int IndexOfSpellPrototype(int32_t id) const;
    int IndexOfSkillPrototype(int32_t id) const;

    TFontTable& FontTable() { return *fonts_; }
    int IndexOfFont(int32_t id) const { return fonts_->IndexOfFont(id); }
    int IndexOfLoadedFont(const Gfx::TFont* font) const { return fonts_->IndexOfLoadedFont(font); }
    Gfx::TFont* AcquireFont(int32_t id) { return fonts_->AcquireFont(id); }
    int32_t ReleaseFont(Gfx::TFont*& font) { return fonts_->ReleaseFont(font); }
    // Gives back the nine standard fonts, then deletes every font still held by anyone.
    void ReleaseFonts();

private:
    void Create();
    void Load();

    std::unique_ptr<Gfx::TSpriteList> interfaceList_, windowList_, unitList_, spellList_;
    std::unique_ptr<TFontTable> fonts_;
    std::unique_ptr<Astreams::TAudioList> effectList_, musicList_, speechList_;
};

}  // namespace Data2
