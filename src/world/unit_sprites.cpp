// The unit's sprite cache: the definition's sprites, taken from the unit sprite list with a
// reference each and given back when a screen no longer needs them.
#include <cstdint>

#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// Fills and empties the slots of a unit's Sprites. An Acquire call reads the sprite ID from the
// Prototype, gets the sprite from UnitSprites() and keeps it in an empty slot; a Release call
// gives it back and nulls the slot. A filled slot thus stands for one held reference. InitSprites
// starts a unit with its icon and its standing and dying map sets, and ReloadSprites swaps what is
// held once the Prototype has changed.
bool IsFightSet(int set) { return set >= ussFightStanding; }

// One filled slot is enough: a set with only direction 3 loaded counts as loaded, and AcquireSet
// leaves its gaps as they are.
bool IsSetLoaded(Gfx::TSprite* const (&set)[8]) {
    for (Gfx::TSprite* s : set)
        if (s) return true;
    return false;
}

Gfx::TSprite* Load(int32_t spriteID, bool toVideoMemory) {
    // ID 0 means the definition has no sprite here, so the slot stays null and the list is not
    // asked.
    if (spriteID == 0) return nullptr;
    Gfx::TSprite* sprite = UnitSprites().Get(spriteID);
    if (sprite && toVideoMemory) UnitSprites().MoveToSurface(sprite);
    return sprite;
}

// Takes the slot itself by reference so that it can be nulled; a second release of the same slot
// then does nothing instead of giving back a reference twice.
void Drop(Gfx::TSprite*& sprite) {
    if (!sprite) return;
    UnitSprites().Release(sprite);
    sprite = nullptr;
}

}  // namespace

namespace {
struct TCache {
    TUnit& unit;

    void AcquireOne(int set, int direction) {
        Gfx::TSprite*& slot = unit.Sprites.Sets[set][direction];
        // A filled slot is left alone, since getting the sprite again would take a second
        // reference that the single Release in Drop could not balance.
        if (slot || !unit.Prototype) return;
        // The choice of surface rests on the order of the set constants: every set numbered from
        // ussFightStanding up is moved.
        slot = Load(unit.Prototype->Sprites[set][direction], IsFightSet(set));
    }
    void AcquireSet(int set) {
        if (IsSetLoaded(unit.Sprites.Sets[set])) return;
        for (int d = 0; d < 8; ++d) AcquireOne(set, d);
    }
    void ReleaseSet(int set) {
        for (Gfx::TSprite*& s : unit.Sprites.Sets[set]) Drop(s);
    }
    void ReloadOne(int set, int direction) {
        // Drop must come first, because AcquireOne skips a filled slot and would keep the old
        // definition's sprite.
        Drop(unit.Sprites.Sets[set][direction]);
        AcquireOne(set, direction);
    }
};
}  // namespace

void TUnit::AcquireIcon() {
    if (!Sprites.Icon && Prototype) Sprites.Icon = Load(Prototype->IconSprite, false);
}
void TUnit::ReleaseIcon() { Drop(Sprites.Icon); }
void TUnit::AcquirePortrait() {
    if (!Sprites.Portrait && Prototype) Sprites.Portrait = Load(Prototype->PortraitSprite, true);
}
void TUnit::ReleasePortrait() { Drop(Sprites.Portrait); }

void TUnit::AcquireIdleSprites() { TCache{*this}.AcquireSet(ussMapStanding); }
void TUnit::ReleaseIdleSprites() { TCache{*this}.ReleaseSet(ussMapStanding); }
void TUnit::AcquireDeathSprites() { TCache{*this}.AcquireSet(ussMapDying); }
void TUnit::ReleaseDeathSprites() { TCache{*this}.ReleaseSet(ussMapDying); }
void TUnit::AcquireWalkSprites() { TCache{*this}.AcquireSet(ussMapWalking); }
void TUnit::ReleaseWalkSprites() { TCache{*this}.ReleaseSet(ussMapWalking); }
void TUnit::AcquireCastSprites() { TCache{*this}.AcquireSet(ussMapCasting); }
void TUnit::ReleaseCastSprites() { TCache{*this}.ReleaseSet(ussMapCasting); }
void TUnit::ReleaseSpareSprites() { TCache{*this}.ReleaseSet(ussMapSpare); }
void TUnit::AcquireFightIdleSprites() { TCache{*this}.AcquireSet(ussFightStanding); }
void TUnit::ReleaseFightIdleSprites() { TCache{*this}.ReleaseSet(ussFightStanding); }
void TUnit::AcquireFightDeathSprites() { TCache{*this}.AcquireSet(ussFightDying); }
void TUnit::ReleaseFightDeathSprites() { TCache{*this}.ReleaseSet(ussFightDying); }
void TUnit::AcquireFightWalkSprites() { TCache{*this}.AcquireSet(ussFightWalking); }
void TUnit::ReleaseFightWalkSprites() { TCache{*this}.ReleaseSet(ussFightWalking); }

void TUnit::AcquireFightAttackSprite(int direction) {
    // Directions outside 0 to 7 are ignored, as they would index past the set's eight slots.
    if (direction >= 0 && direction < 8) TCache{*this}.AcquireOne(ussFightMelee, direction);
}
void TUnit::ReleaseFightAttackSprite(int direction) {
    if (direction >= 0 && direction < 8) Drop(Sprites.Sets[ussFightMelee][direction]);
}
void TUnit::AcquireFightCastSprite(int direction) {
    if (direction >= 0 && direction < 8) TCache{*this}.AcquireOne(ussFightCasting, direction);
}
void TUnit::ReleaseFightCastSprite(int direction) {
    if (direction >= 0 && direction < 8) Drop(Sprites.Sets[ussFightCasting][direction]);
}
void TUnit::ReleaseFightAttackSprites() { TCache{*this}.ReleaseSet(ussFightMelee); }
void TUnit::ReleaseFightCastSprites() { TCache{*this}.ReleaseSet(ussFightCasting); }

void TUnit::ReleaseFightSprites() {
    TCache c{*this};
    for (int set : {ussFightStanding, ussFightDying, ussFightCasting, ussFightMelee, ussFightWalking})
        c.ReleaseSet(set);
}

void TUnit::ReleaseAllSprites() {
    // Most units that go hold none (the fight planner's copies never do): one look over the
    // whole cache tells.
    uintptr_t held = reinterpret_cast<uintptr_t>(Sprites.Icon) | reinterpret_cast<uintptr_t>(Sprites.Portrait);
    // Or-ing the pointers gives 0 only if every slot is null.
    for (Gfx::TSprite* const(&set)[8] : Sprites.Sets)
        for (Gfx::TSprite* s : set) held |= reinterpret_cast<uintptr_t>(s);
    if (held == 0) return;
    ReleaseIcon();
    TCache c{*this};
    for (int set = 0; set < ussCount; ++set) c.ReleaseSet(set);
    ReleasePortrait();
}

void TUnit::InitSprites() {
    // The references go back before the slots are overwritten; otherwise their pointers would be
    // lost and never released.
    ReleaseAllSprites();
    Sprites = TUnitSprites{};
    AcquireIcon();
    AcquireIdleSprites();
    AcquireDeathSprites();
}

void TUnit::ReloadSprites() {
    int32_t iconID = Prototype ? Prototype->IconSprite : 0;
    if (!Sprites.Icon && iconID == 0) return;
    // The icon's ID stands in for the whole definition: if it still matches, nothing else is
    // looked at.
    if (Sprites.Icon && UnitSprites().GetID(Sprites.Icon) == iconID) return;  // same definition

    TCache c{*this};
    ReleaseIcon();
    AcquireIcon();
    c.ReleaseSet(ussMapStanding);
    c.ReleaseSet(ussMapDying);
    c.AcquireSet(ussMapStanding);
    c.AcquireSet(ussMapDying);
    // The portrait is loaded anew only if one was held.
    if (Sprites.Portrait) {
        ReleasePortrait();
        AcquirePortrait();
    }
    for (int d = 0; d < 8; ++d) {
        // Standing and dying go as a pair: if either is held in a direction, both are loaded for
        // it.
        if (Sprites.Sets[ussFightStanding][d] || Sprites.Sets[ussFightDying][d]) {
            c.ReloadOne(ussFightStanding, d);
            c.ReloadOne(ussFightDying, d);
        }
        for (int set : {ussFightWalking, ussFightMelee, ussFightCasting})
            if (Sprites.Sets[set][d]) c.ReloadOne(set, d);
    }
}

}  // namespace GameData
