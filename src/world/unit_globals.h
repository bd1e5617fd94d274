// The definitions that the unit rules read: rule constants, the three prototype tables and the
// unit sprites. They come from the global data; tests and tools may point the rules at tables of
// their own instead.
#pragma once

#include <cstdint>

#include "foundation/containers.h"
#include "definitions/rule_constants.h"
#include "definitions/skill_prototype.h"
#include "definitions/spell_prototype.h"
#include "definitions/unit_prototype.h"

namespace Gfx {
class TSprite;
}

namespace GameData {

struct TUnitDefinitions {
    const Data2::TRuleConstants* Rules = nullptr;
    const Data::TDynamicArray<TUnitPrototype>* Units = nullptr;
    const Data::TDynamicArray<TSpellPrototype>* Spells = nullptr;
    const Data::TDynamicArray<TSkillPrototype>* Skills = nullptr;
};

// Where units get and give back their sprites, and how a sprite moves to video memory.
class TUnitSpriteSource {
public:
    virtual ~TUnitSpriteSource() = default;
    // Null for ID 0; raises for an ID that the list does not hold.
    virtual Gfx::TSprite* Get(int32_t spriteID) = 0;
    virtual void Release(Gfx::TSprite* sprite) = 0;
    virtual void MoveToSurface(Gfx::TSprite* sprite) = 0;
    virtual int32_t GetID(const Gfx::TSprite* sprite) = 0;
};

// Nullptr goes back to the global data.
void SetUnitDefinitions(const TUnitDefinitions* definitions);
void SetUnitSpriteSource(TUnitSpriteSource* source);

int32_t RuleConstant(int position);
const TUnitPrototype* FindUnitPrototype(int32_t id);
const TSpellPrototype* FindSpellPrototype(int32_t id);
const TSkillPrototype* FindSkillPrototype(int32_t id);
TUnitSpriteSource& UnitSprites();

}  // namespace GameData
