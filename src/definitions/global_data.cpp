/*
 * Builds the game definitions in one pass: Create makes the empty lists and the font table, then
 * Load takes the file names from default.txt and fills everything from the globals, graphics and
 * sounds archives, which must already be open. The order in Load matters, as later tables resolve
 * their IDs through what was opened earlier: sounds through effectList_, sprites through
 * interfaceList_, fonts through the descriptions. The object owns its lists, while the entries of
 * Fonts are counted references that ReleaseFonts gives back.
 */
#include "definitions/global_data.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "definitions/archive_set.h"
#include "definitions/main_data.h"
#include "sound/audio_list.h"

namespace Data2 {

constexpr int32_t kSpriteListFlags = 0x11;

// Stops after Create, so this constructor reads no archive.
TGlobalData::TGlobalData(EmptyTag) { Create(); }

TGlobalData::TGlobalData() {
    Create();
    try {
        Load();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so fonts acquired
        // before the failure are given back here.
        ReleaseFonts();
        throw;
    }
}

TGlobalData::~TGlobalData() { ReleaseFonts(); }

void TGlobalData::Create() {
    interfaceList_ = std::make_unique<Gfx::TSpriteList>(kSpriteListFlags);
    windowList_ = std::make_unique<Gfx::TSpriteList>(kSpriteListFlags);
    unitList_ = std::make_unique<Gfx::TSpriteList>(kSpriteListFlags);
    spellList_ = std::make_unique<Gfx::TSpriteList>(kSpriteListFlags);
    // GraphicsArchive is read when a font is loaded, not here, so it has to be open whenever
    // AcquireFont meets a count of 0.
    fonts_ = std::make_unique<TFontTable>(
        [](Gfx::TFont& font, const char* fileName) { font.LoadFromArchive(*GraphicsArchive, fileName); });
    effectList_ = std::make_unique<Astreams::TAudioList>();
    musicList_ = std::make_unique<Astreams::TAudioList>();
    speechList_ = std::make_unique<Astreams::TAudioList>();
}

namespace {

// Opens a member and deletes its stream when the table has been read, also on error.
std::unique_ptr<Platform::Stream> OpenTable(Data::TArchive& archive, const std::string& name) {
    return std::unique_ptr<Platform::Stream>(archive.Open(name));
}

}  // namespace

void TGlobalData::Load() {
    std::vector<std::string> names;
    {
        auto index = OpenTable(*GlobalsArchive, "default.txt");
        // The names are indexed by TDefinitionFile, so default.txt has to list its first dfCount =
        // 18 files in that order.
        names = ReadDefinitionIndex(*index, dfCount);
    }

    interfaceList_->Open(*GraphicsArchive, names[dfInterfaceSpriteList]);
    interfaceList_->PreloadAll();
    windowList_->Open(*GraphicsArchive, names[dfWindowPictureList]);
    unitList_->Open(*GraphicsArchive, names[dfUnitSpriteList]);
    spellList_->Open(*GraphicsArchive, names[dfSpellSpriteList]);

    auto soundTable = OpenTable(*GlobalsArchive, names[dfSoundTable]);
    effectList_->Open(*SoundsArchive, names[dfEffectAudioList], true);
    musicList_->Open(*SoundsArchive, names[dfMusicAudioList], false);
    speechList_->Open(*SoundsArchive, names[dfSpeechAudioList], false);

    {
        TSoundTable sounds;
        ReadSoundTable(*soundTable, sounds);
        soundTable.reset();
        for (int i = 0; i < kInterfaceSounds; ++i) Sounds[i] = effectList_->GetStream(sounds.SoundIDs[i]);
        for (int i = 0; i < kWeatherSounds; ++i) WeatherSounds[i] = sounds.Weather[i];
        for (int i = 0; i < kMusicIDs; ++i) MusicIDs[i] = sounds.MusicIDs[i];
    }
    {
        auto table = OpenTable(*GlobalsArchive, names[dfFontTable]);
        ReadFontTable(*table, fonts_->Descriptions());
    }
    {
        auto table = OpenTable(*GlobalsArchive, names[dfInterfaceSpriteTable]);
        // Holds 1144 integers, about 4.5 KB, on the heap and only until the IDs are resolved.
        auto ids = std::make_unique<TInterfaceSpriteTable>();
        ReadInterfaceSpriteTable(*table, *ids);
        for (int i = 0; i < kInterfaceSprites; ++i) InterfaceSprites[i] = FindSpriteByID(*interfaceList_, ids->SpriteIDs[i]);
        BadgeCellWidth = ids->BadgeCellWidth;
        BadgeCellHeight = ids->BadgeCellHeight;
    }
    {
        auto table = OpenTable(*GlobalsArchive, names[dfWindowPictureTable]);
        // Only the IDs are kept; unlike the interface sprites, these pictures are not preloaded
        // here.
        ReadWindowPictureTable(*table, WindowPictureIDs);
    }
    // Needs the font descriptions read above; each entry holds one reference of its own, even if
    // two share an ID.
    for (int i = 0; i < kStandardFonts; ++i) Fonts[i] = AcquireFont(kStandardFontIDs[i]);
    {
        auto table = OpenTable(*GlobalsArchive, names[dfRuleTable]);
        ReadRuleTable(*table, Rules, Campaign);
    }

    GameData::TSoundResolver sounds = [this](int32_t id) { return effectList_->GetStream(id); };
    {
        auto table = OpenTable(*GlobalsArchive, names[dfUnitTable]);
        GameData::ReadUnitPrototypes(*table, UnitPrototypes, sounds);
    }
    {
        auto table = OpenTable(*GlobalsArchive, names[dfSpellTable]);
        GameData::TIconLoader icons = [this](int32_t id) {
            spellList_->TryPreload(id);
            // An icon without a loaded sprite is passed over and does not stop the reading of the
            // spell table.
            if (Gfx::TSprite* icon = spellList_->TryGetLoaded(id)) icon->MoveToSurface(true);
        };
        GameData::ReadSpellPrototypes(*table, SpellPrototypes, sounds, icons);
    }
    {
        auto table = OpenTable(*GlobalsArchive, names[dfSkillTable]);
        GameData::ReadSkillPrototypes(*table, SkillPrototypes);
    }

    // Directory entries without a sprite are skipped, and sprites with blend mode 0 are not moved.
    for (auto& entry : interfaceList_->Directory)
        if (entry.Sprite && entry.Sprite->BlendMode() != 0) entry.Sprite->MoveToSurface(true);

    // Has to follow the AcquireFont loop, which fills Fonts.
    Fonts[2]->CreateCache(0, 0);
    Fonts[3]->CreateCache(0, 0xFFFFFF);
}

GameData::TAudioStreamPtr TGlobalData::HitSound(int weaponClass, int armourClass) const {
    int i = HitSoundIndex(weaponClass, armourClass);
    // A silent pair gives -1, which must not be used as an index into Sounds.
    return i < 0 ? nullptr : Sounds[i];
}

// Searches from the front, so the first of two prototypes with the same ID is found.
int TGlobalData::IndexOfUnitPrototype(int32_t id) const {
    for (int i = 0; i < UnitPrototypes.Count(); ++i)
        if (UnitPrototypes[i].ID == id) return i;
    return -1;
}

int TGlobalData::IndexOfSpellPrototype(int32_t id) const {
    for (int i = 0; i < SpellPrototypes.Count(); ++i)
        if (int32_t(SpellPrototypes[i].ID) == id) return i;
    return -1;
}

int TGlobalData::IndexOfSkillPrototype(int32_t id) const {
    for (int i = 0; i < SkillPrototypes.Count(); ++i)
        if (int32_t(SkillPrototypes[i].ID) == id) return i;
    return -1;
}

void TGlobalData::ReleaseFonts() {
    if (!fonts_) return;
    // Goes before DeleteAll, since ReleaseFont raises for a pointer whose description has already
    // been cleared. It passes over null entries and nulls those it gives back.
    for (auto& font : Fonts) fonts_->ReleaseFont(font);
    fonts_->DeleteAll();
}

}  // namespace Data2
