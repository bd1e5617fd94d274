// One creature or hero: an instance of a unit definition with its own statistics, after-effects,
// name, owner and sprites. The scenario's unit list owns units; groups and cities refer to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/containers.h"
#include "foundation/data_object.h"
#include "definitions/skill_prototype.h"
#include "definitions/spell_prototype.h"
#include "definitions/unit_prototype.h"
#include "platform/pixel_format.h"
#include "world/after_effect.h"
#include "definitions/unit_stats.h"
#include "world/wound.h"

namespace Gfx {
class TSprite;
}
namespace Platform {
class Surface;
}

namespace GameData {

class TMapObject;
class TGroup;
class TCity;
class TPlayer;

// Where one after-effect's icon goes in the unit panels' row of effect icons.
struct TEffectIcon {
    int EffectIndex = 0;             // into TUnit::Effects
    Gfx::TSprite* OwnIcon = nullptr;  // the effect's own icon, if it has one
    int32_t SpellIconID = 0;         // otherwise the icon of the spell with the effect's id
    int FrameSprite = -1;            // interface sprite position of the spell's frame; -1 none
    Platform::TRect IconRect;        // 16 x 16
    Platform::TRect FrameRect;       // 22 x 22 around the icon, for spell effects
};

// The sprite cache of a unit: the definition's sprites as far as they are loaded.
struct TUnitSprites {
    Gfx::TSprite* Icon = nullptr;
    Gfx::TSprite* Portrait = nullptr;
    Gfx::TSprite* Sets[ussCount][8] = {};
};

class TUnit : public Data::TDataObject {
public:
    const TUnitPrototype* Prototype = nullptr;
    // The unit's own definition while a combat transformation replaces it; null otherwise.
    const TUnitPrototype* SavedPrototype = nullptr;
    int64_t UnitType = 0;  // the definition's creature class; class 4 keeps a fixed morale
    uint8_t Hero = 0;
    std::string Name;
    TMapObject* Owner = nullptr;  // the group or city that holds the unit; not owned
    Data::TDynamicArray<TAfterEffect*> Effects;  // owned, oldest first
    int32_t DefenceBonus = 0;  // percent added to DEFENCE against attacks
    uint8_t OwnerIndex = 0;    // in a city: the player it follows; 255 the city's owner
    TUnitSprites Sprites;
    Data::TDynamicArray<TWoundInfo> Wounds;  // oldest first
    uint8_t RecordWounds = 0;  // 0 on the fight planner's copies
    int32_t PlannerSortKey = 0;    // scratch score of the fight planner
    uint8_t TransferFlags[2] = {};
    TUnitStats BaseStats;
    TUnitStats Stats;  // effective: base plus after-effects; every rule reads this block
    uint8_t LevelledUp = 0;
    uint8_t KilledByScript = 0;
    // Scratch: the last recalculation was clamped and took no excess off the base, so another
    // one on the same blocks and after-effects would give the same. Valid only until either block
    // or the after-effects are next written.
    uint8_t RecalcSettled = 0;

    TUnit() = default;
    TUnit(const TUnit&) = delete;
    TUnit& operator=(const TUnit&) = delete;
    ~TUnit() override;

    void Assign(const Data::TDataObject& source) override;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    void CopyCombatState(const TUnit& other);
    void InitFromPrototype(const TUnitPrototype& prototype);
    // Creation at a chosen level (scripts and summons): definition, level values, experience,
    // morale, spells up to the level, random spread.
    void InitAtLevel(const TUnitPrototype& prototype, int32_t level);

    // Owner lookups.
    TGroup* GetGroup() const;
    TCity* GetCity() const;
    TPlayer* GetPlayer() const;
    bool IsForHire() const;
    bool IsInCityWithoutScreen() const;
    std::string GetDisplayName() const;

    // After-effects.
    void RecalcStats(bool clamp);
    void AddEffect(TAfterEffect* effect);
    void RemoveEffect(int32_t effectID);
    void RemoveAllEffects();
    void AgeEffects();
    bool HasEffect(int32_t effectID) const;
    bool IsAffectedBy(int32_t effectID) const { return HasEffect(effectID); }
    void MarkEffects();
    // Both return false when the unit left the scenario (a one-fight unit): it may be gone then.
    bool RemoveUnmarkedEffects();
    bool RemoveCombatEffects();
    void AgeWounds();
    // The floating numbers to show: wounds of equal age summed into one, oldest first.
    std::vector<TWoundInfo> GetWoundNumbers() const;
    // Icons fill rows of four from left to right, rows growing upwards from (x, y); effects
    // without an icon and without a spell take no place.
    std::vector<TEffectIcon> GetEffectIcons(int32_t x, int32_t y) const;
    // Draws them: own icons, or a spell's school frame and its icon when that is loaded.
    void DrawEffectIcons(Platform::Surface* surface, int32_t x, int32_t y, const Platform::TRect* clip) const;

    // Sprite cache.
    void AcquireIcon();
    void ReleaseIcon();
    void AcquireIdleSprites();
    void ReleaseIdleSprites();
    void AcquireDeathSprites();
    void ReleaseDeathSprites();
    void AcquireWalkSprites();
    void ReleaseWalkSprites();
    void AcquireCastSprites();
    void ReleaseCastSprites();
    void ReleaseSpareSprites();
    void AcquirePortrait();
    void ReleasePortrait();
    void AcquireFightIdleSprites();
    void ReleaseFightIdleSprites();
    void AcquireFightDeathSprites();
    void ReleaseFightDeathSprites();
    void AcquireFightWalkSprites();
    void ReleaseFightWalkSprites();
    void AcquireFightAttackSprite(int direction);
    void ReleaseFightAttackSprite(int direction);
    void AcquireFightCastSprite(int direction);
    void ReleaseFightCastSprite(int direction);
    void ReleaseFightAttackSprites();
    void ReleaseFightCastSprites();
    void ReleaseFightSprites();
    void ReleaseAllSprites();
    void InitSprites();
    void ReloadSprites();

    // Unit rules.
    bool IsDead() const { return Stats.HitPoints.Value <= 0; }
    bool CanAttack() const;
    bool CanEnter(const TMapObject& location) const;
    int16_t AttackDamage(const TUnit& target) const;
    int16_t CounterAttackDamage(const TUnit& target) const;
    int16_t ExpectedAttackDamage(const TUnit& target) const;
    int16_t ExpectedCounterAttackDamage(const TUnit& target) const;
    void Attack(TUnit& target);
    void CounterAttack(TUnit& target);
    void SimulateAttack(TUnit& target);
    void SimulateCounterAttack(TUnit& target);
    int32_t TakeDamage(int32_t damage);
    void GainExperience(int32_t amount, int32_t level);
    bool CanLevelUp() const { return !IsDead() && BaseStats.IsLevelAbove(Stats.Experiences, Stats.Level); }
    bool LevelUp();
    void GainKillMorale(const TUnit& victim);
    void DemoralizeGroupMates();
    void NewTurn();
    void ChangeHitPoints(int32_t delta);
    void ChangeMana(int32_t delta);
    void ChangeActionPoints(int32_t delta);
    void ChangeMorale(int32_t delta);

    bool KnowsSpell(int32_t spellID) const;
    bool IsSpellLearnable(int32_t spellID) const;
    bool HasSpellLevel(int32_t spellID) const;
    void LearnSpell(int32_t spellID);
    int32_t GetKnownSpellCount() const;
    bool HasUsableSpell() const;
    bool CanCastSpell(const TSpellPrototype& spell) const;
    void ForgetSpellsAboveLevel();
    bool ResistsSpell(int32_t spellID) const;
    // The same for a spell of the definitions (what FindSpellPrototype gives for its ID).
    bool ResistsSpell(const TSpellPrototype& spell) const;

    bool HasSkill(int32_t skillID) const;
    bool IsSkillLearnable(int32_t skillID) const;
    bool HasSkillLevel(int32_t skillID) const;
    bool LearnSkill(int32_t skillID);

private:
    void DeleteEffects();
    void Blow(TUnit& target, bool counter);
    void SimulateBlow(TUnit& target, bool counter);
    void ChangeCurrent(TUnitStat TUnitStats::*stat, int32_t delta);
    // RecalcStats(true) after the base's hit points alone changed by delta since the last
    // recalculation, which the caller made or knows to be the last write of the statistics.
    void RecalcAfterHitPointChange(int32_t delta);
};

// Percent scaling of a value of a computer player hostile to player 1, by the Difficulty
// setting; other players and stand-alone scenarios keep the value. Null: no player.
int32_t ScaleByDifficulty(TPlayer* player, int32_t value);

// The rule itself, for callers that already know the player's situation.
int32_t ScaleByDifficultyValue(bool standAlone, int32_t controllerType, int32_t relationToPlayer1,
                               int32_t percent, int32_t value);

}  // namespace GameData
