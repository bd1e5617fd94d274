/*
 * Answers the unit rules' questions about constants, prototypes and sprites from one of two
 * places: whatever was installed through the setters, or else the global data. The choice is made
 * anew on each call, so global data loaded later is picked up without any setup. With neither
 * present, lookups give null, rule constants give 0 and sprite requests go to a source that does
 * nothing.
 */
#include "world/unit_globals.h"

#include "engine/sprite_list.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"

namespace GameData {

namespace {

// The unit sprite list of the global data: fight sprites go to video memory with the system
// copy freed.
class TGlobalSprites : public TUnitSpriteSource {
public:
    Gfx::TSprite* Get(int32_t spriteID) override {
        // ID 0 means no sprite and never reaches the list.
        return spriteID == 0 ? nullptr : Data2::GlobalData->UnitSpriteList().Get(uint32_t(spriteID));
    }
    void Release(Gfx::TSprite* sprite) override { Data2::GlobalData->UnitSpriteList().Release(sprite); }
    void MoveToSurface(Gfx::TSprite* sprite) override { sprite->MoveToSurface(true); }
    int32_t GetID(const Gfx::TSprite* sprite) override {
        Gfx::TSpriteList& list = Data2::GlobalData->UnitSpriteList();
        int i = list.IndexOfSprite(sprite);
        // A sprite that the list does not hold gives 0, the same ID that Get turns into null.
        return i < 0 ? 0 : int32_t(list.Directory[size_t(i)].ID);
    }
};

// Until the global data is loaded there are no definitions and no sprites.
class TNoSprites : public TUnitSpriteSource {
public:
    Gfx::TSprite* Get(int32_t) override { return nullptr; }
    void Release(Gfx::TSprite*) override {}
    void MoveToSurface(Gfx::TSprite*) override {}
    int32_t GetID(const Gfx::TSprite*) override { return 0; }
};

// Neither installed object is owned or copied; the caller must keep it alive until another one or
// nullptr is set.
const TUnitDefinitions* installedDefinitions = nullptr;
TUnitSpriteSource* installedSprites = nullptr;
TNoSprites noSprites;
TGlobalSprites globalSprites;

// Returns a small set of pointers into the global data, all null while that is not loaded.
TUnitDefinitions GlobalDefinitions() {
    Data2::TGlobalData* g = Data2::GlobalData;
    if (!g) return TUnitDefinitions{};
    return TUnitDefinitions{&g->Rules, &g->UnitPrototypes, &g->SpellPrototypes, &g->SkillPrototypes};
}

TUnitDefinitions Definitions() { return installedDefinitions ? *installedDefinitions : GlobalDefinitions(); }

// Searches from the front, so the first of two equal IDs wins. The result points into the table
// itself and lasts only as long as its items stay in place.
template <typename T>
const T* FindByID(const Data::TDynamicArray<T>* table, int32_t id) {
    if (!table) return nullptr;
    for (const T& item : *table)
        if (int32_t(item.ID) == id) return &item;
    return nullptr;
}

}  // namespace

void SetUnitDefinitions(const TUnitDefinitions* definitions) { installedDefinitions = definitions; }
void SetUnitSpriteSource(TUnitSpriteSource* source) { installedSprites = source; }

// Installed definitions whose Rules is null give 0 here; they do not fall back to the global
// rules.
int32_t RuleConstant(int position) {
    // The rules alone, without making the whole set of definitions: every blow asks.
    const Data2::TRuleConstants* rules = installedDefinitions ? installedDefinitions->Rules
                                         : Data2::GlobalData ? &Data2::GlobalData->Rules
                                                             : nullptr;
    return rules ? (*rules)[position] : 0;
}

const TUnitPrototype* FindUnitPrototype(int32_t id) { return FindByID(Definitions().Units, id); }
const TSpellPrototype* FindSpellPrototype(int32_t id) { return FindByID(Definitions().Spells, id); }
const TSkillPrototype* FindSkillPrototype(int32_t id) { return FindByID(Definitions().Skills, id); }

// Switch the source only while no unit holds sprites, since a later call may hand a release to a
// different source than the one that supplied the sprite.
TUnitSpriteSource& UnitSprites() {
    if (installedSprites) return *installedSprites;
    return Data2::GlobalData ? static_cast<TUnitSpriteSource&>(globalSprites) : noSprites;
}

}  // namespace GameData
