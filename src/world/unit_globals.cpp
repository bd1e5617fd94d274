#include "world/unit_globals.h"

namespace GameData {

namespace {

// Until the global data is loaded there are no definitions and no sprites.
class TNoSprites : public TUnitSpriteSource {
public:
    Gfx::TSprite* Get(int32_t) override { return nullptr; }
    void Release(Gfx::TSprite*) override {}
    void MoveToSurface(Gfx::TSprite*) override {}
    int32_t GetID(const Gfx::TSprite*) override { return 0; }
};

const TUnitDefinitions* installedDefinitions = nullptr;
TUnitSpriteSource* installedSprites = nullptr;
TNoSprites noSprites;

TUnitDefinitions GlobalDefinitions() { return TUnitDefinitions{}; }

TUnitDefinitions Definitions() { return installedDefinitions ? *installedDefinitions : GlobalDefinitions(); }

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

int32_t RuleConstant(int position) {
    TUnitDefinitions d = Definitions();
    return d.Rules ? (*d.Rules)[position] : 0;
}

const TUnitPrototype* FindUnitPrototype(int32_t id) { return FindByID(Definitions().Units, id); }
const TSpellPrototype* FindSpellPrototype(int32_t id) { return FindByID(Definitions().Spells, id); }
const TSkillPrototype* FindSkillPrototype(int32_t id) { return FindByID(Definitions().Skills, id); }

TUnitSpriteSource& UnitSprites() { return installedSprites ? *installedSprites : noSprites; }

}  // namespace GameData
