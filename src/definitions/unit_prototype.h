// The definition of one kind of unit, as the unit table gives it.
#pragma once

#include <cstdint>

#include "definitions/definition_types.h"
#include "definitions/unit_stats.h"

namespace GameData {

// The ten sprite sets of a unit kind, in table order; each holds one sprite per facing 0 .. 7.
enum TUnitSpriteSet {
    ussMapStanding = 0,
    ussMapDying,
    ussMapWalking,
    ussMapSpare,  // a fourth map set that nothing draws
    ussMapCasting,
    ussFightStanding,
    ussFightDying,
    ussFightWalking,
    ussFightMelee,
    ussFightCasting,
    ussCount
};

// Idle animation modes of a unit standing on the map.
enum TIdleAnimationMode : int16_t {
    iamStill = 0,
    iamLoop = 1,         // the next frame every period ticks
    iamRandomStart = 2,  // a start with chance 1 in 50 every period ticks, then once through
};

struct TUnitPrototype {
    int32_t ID;
    TUnitStats Stats;
    int32_t IconSprite;           // unit sprite list
    int32_t PortraitSprite;       // unit sprite list
    int32_t EncyclopediaPicture;  // window-picture list; 0 keeps the kind out of the encyclopedia
    int16_t IdleAnimationMode;
    int32_t IdleAnimationPeriod;  // ticks; above 0 whenever the mode moves
    int32_t Sprites[ussCount][8];  // unit sprite list IDs by set and facing
    int16_t UnitType;
    bool Hero;
    char Name[80];
    TAudioStreamPtr FightCry;  // null: none
    TAudioStreamPtr DeathSound1;
    TAudioStreamPtr DeathSound2;
    int16_t WeaponClass;  // 1 .. 4 pick a hit sound, others are silent
    int16_t ArmourClass;  // 1 .. 3 pick a hit sound, others are silent
    char Description[2048];
};

}  // namespace GameData
