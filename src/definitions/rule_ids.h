// The numbers that the rules single out, by name: spell classes and kinds, the skills and
// after-effects that a rule reads, creature classes and the computer players' task kinds. The
// definition tables and saved games hold the numbers; the code reads them by these names.
#pragma once

#include <cstdint>

namespace GameData {

// Where a spell is cast: only a combat spell has an effect in a fight.
enum TSpellClass : int16_t { scMap = 1, scCombat = 2 };

// The map spells by their effect; a spell's ID selects it.
enum TMapSpellKind : int32_t {
    msHealing = 1,
    msProtectiveCircle = 2,
    msCourage = 3,
    msSpeed = 4,
    msCryOfTerror = 5,
    msFury = 6,
    msWaveOfCourage = 7,
    msEarthquake = 8,
    msWeakness = 9,
    msBanishUndead = 10,
    msInaccessibility = 11,
    msFullHealth = 12,
    msBlindness = 13,
    msLightning = 14,
    msStoneShield = 15,
    msFog = 16,
    msIceBolt = 17,
    msStorm = 18,
    msHail = 19,
    msLifeDrain = 20,
    msTeleport = 21,
    msMeditation = 22,
    msSummonWolf = 23,
    msCrushingBlow = 24,
    msEagleEye = 25,
    msHolyGround = 26,
    msBattleMadness = 27,
    msDouble = 28,
    msShackles = 29,
    msEncouragement = 30,
    msMeteorShower = 31,
    msRenewal = 32,
    msClairvoyance = 33,
    msManaDrain = 34,
    msInertia = 35,
    msDomination = 36,
    msBanner = 37,
    msFarsight = 38,
    msBloodFury = 39,
    msMagicBlade = 40,
    msArmourBreak = 41,
    msCripplingStrike = 42,
    msTreason = 43,
    msLastBastion = 44,
    msTremors = 45,
    msBattleSong = 46,
    msSummonPack = 47,
    msWhirlwind = 48,
    msScatteringShield = 49,
    msRaiseSkeleton = 50,
    msConfusion = 51,
    msSlowness = 52,
    msBurden = 53,
    msDarkPower = 54,
    msFireWall = 55,
    msMirrorCompany = 56,
    msWindStrike = 57,
    msShadowCloak = 58,
    msSummonGuardian = 59,
    msFireball = 60,
    msSummonSpirit = 61,
};

// The combat spells by their effect; a spell's ID selects it. The fight's twin of a map spell is
// numbered 64 higher.
enum TCombatSpellKind : int32_t {
    csHealingTouch = 65,     // heal
    csStoneSkin = 66,        // DEFENCE and COUNTERATTACK up
    csBattleCry = 67,        // ATTACK up, then morale
    csQuickness = 68,        // ACTIONPOINTS up for one turn
    csCryOfTerror = 69,      // damage; the contest costs the caster morale
    csFury = 70,             // ATTACK up, DEFENCE down to a share
    csRally = 71,            // morale
    csStagger = 72,          // action points down
    csDisarm = 73,           // ATTACK and COUNTERATTACK set
    csBanishUndead = 74,     // an undead loses its hit points; the caster's mana set
    csSpellWard = 75,        // marker: immune to every spell
    csDeadlyTouch = 76,      // the target is left with a few hit points
    csSmite = 77,            // damage, another for the undead
    csLightningArrow = 78,   // damage
    csShield = 79,           // DEFENCE up
    csEnfeeble = 80,         // ATTACK and COUNTERATTACK down to a share
    csAcidBolt = 81,         // damage, DEFENCE down
    csCrush = 82,            // damage past the defence, DEFENCE and ACTIONPOINTS down to a share
    csIceSpike = 83,         // damage, COUNTERATTACK down
    csLifeDrain = 84,        // damage that heals the caster, morale and blows down
    csManaDrain = 85,        // mana to 0
    csMeditation = 86,       // mana to its maximum, action points to 0
    csTransformation = 87,   // the target takes another creature's form
    csLure = 88,             // the other side's blows turn to the target
    csCurse = 89,            // ATTACK and COUNTERATTACK down
    csDefensiveStance = 90,  // DEFENCE up, ATTACK and COUNTERATTACK down
    csPanic = 91,            // morale, ATTACK and COUNTERATTACK down, ACTIONPOINTS up
    csRot = 92,              // blows and hit points down by a share; not on the undead
    csChainLightning = 93,   // action points down, damage, COUNTERATTACK down
    csDistraction = 94,      // the target's order against the caster is dropped
    csClashOfWills = 95,     // damage by the difference of morale
    csSecondWind = 96,       // the caster turns action points into health and mana
    csParalysis = 97,        // the target's base action points set
    csManaTheft = 98,        // mana from the target to the caster
    csHolyArmour = 99,       // DEFENCE up, ACTIONPOINTS down to a share
    csMadness = 100,         // marker: the target's blows hit itself
    csEmpathy = 101,         // morale by the caster's
    csSwiftness = 102,       // ACTIONPOINTS and their base up
    csBloodFury = 103,       // blows and action points up, hit points and morale to a share
    csMagicBlade = 104,      // a spell strike
    csArmourBreak = 105,     // a spell strike, then DEFENCE down
    csCripplingStrike = 106, // a spell strike, then ATTACK and COUNTERATTACK down
    csPetrify = 107,         // damage by the defence, blows to a share, DEFENCE set
    csTimeStop = 108,        // every other unit's action points to 0; the caster's mana to 0
    csIronGuard = 109,       // blows to a share, DEFENCE up
    csHeroism = 110,         // morale, ATTACK and COUNTERATTACK up
    csDarkPact = 111,        // morale down and damage for blows and DEFENCE up
    csShatter = 112,         // damage by the defence, blows to a share
    csScatteringShield = 113,  // marker
    csRestoration = 114,     // the statistics to their level values; the caster's mana to 0
    csSunder = 115,          // ATTACK, COUNTERATTACK and DEFENCE down
    csSlowness = 116,        // action points divided, DEFENCE down
    csBurden = 117,          // action points to a share, damage
    csDarkPower = 118,       // heal, for the undead only
    csFireWall = 119,        // blows down, then damage
    csMirrorImage = 120,     // copies of the caster fill the target's side
    csWindStrike = 121,      // damage, ATTACK and COUNTERATTACK down
    csTreachery = 122,       // the target turns on its own side
    csAnnihilation = 123,    // the target's hit points to 0; the caster's mana to 0
    csFireball = 124,        // damage
    csSacrifice = 125,       // the target's hit points to their maximum; the caster keeps 1 mana
};

// After-effect IDs that a rule reads. A spell's after-effect carries the spell's ID.
constexpr int32_t kEffectInaccessibility = msInaccessibility;    // immune to every spell
constexpr int32_t kEffectLastBastion = msLastBastion;            // immune to every spell
constexpr int32_t kEffectSpellWard = csSpellWard;                // immune to every spell
constexpr int32_t kEffectScatteringShield = msScatteringShield;  // immune to offensive spells
constexpr int32_t kEffectOffensiveWard = 114;                    // immune to offensive spells
constexpr int32_t kEffectTransformation = csTransformation;      // the unit's form goes back when it ends
constexpr int32_t kEffectSelfHit = csMadness;                    // the unit's blows hit itself
constexpr int32_t kEffectOneFightUnit = csMirrorImage;           // the unit leaves when the fight ends
// A skill's after-effect is this plus the skill's ID.
constexpr int32_t kEffectSkillBase = 5000;

// The abilities that make a unit immune to spells up to a level.
constexpr int32_t kSkillSpellImmunity2 = 45;  // levels 1 and 2
constexpr int32_t kSkillSpellImmunity4 = 46;  // up to level 4
constexpr int32_t kSkillSpellImmunity6 = 47;  // up to level 6
constexpr int32_t kSkillSpellImmunity = 48;   // every level

// Creature classes (a definition's unit type) that the rules test. Class 8 is one of the
// tables' that pitches the large camp, as animals and the undead do.
enum TUnitClass : int64_t { utHuman = 1, utAnimal = 2, utUndead = 4, utLargeCamp = 8 };

// What a computer player's task does.
enum TAITaskKind : int32_t {
    tkAttackUnit = 1,   // attack one hostile unit
    tkAttackGroup = 2,  // attack a group; the combined order of merged attack tasks
    tkGoToArea = 3,     // go to and hold a square area
    tkGuardArea = 4,    // guard an area, chasing the enemies seen near it
    tkEscortUnit = 5,   // escort a unit, chasing enemies near it
    tkGoToCity = 6,     // garrison an own city or take a hostile one
    tkIdle = 7,         // nothing; never finished
    tkFollowUnit = 8,   // follow a unit
};

}  // namespace GameData
