// The animations of the fight screen's units: the sprite sets held while a phase needs them, the
// standing, hit and dying animations, and the sounds started with a small random delay.
#include "screens/fight_dialog.h"


#include "definitions/unit_prototype.h"
#include "platform/random.h"
#include "screens/fight_arena.h"
#include "services/game_sound.h"

namespace Main {

using namespace GameData;
using namespace FightArena;

// Takes one sprite set for the unit in a slot and notes it in SpriteFlags, so a repeated call
// takes nothing more and ReleaseSet knows what to give back. The flag must be a single kHeld bit,
// because the switch compares whole values; the direction matters only for the melee and casting
// sets.
void TFightDialog::AcquireSet(int slot, uint32_t flag, int direction) {
    TUnit* unit = Fight.GetUnit(slot);
    TUnitData& u = Units[slot];
    if (!unit || (u.SpriteFlags & flag)) return;
    switch (flag) {
        case kHeldStanding: unit->AcquireFightIdleSprites(); break;
        case kHeldDying: unit->AcquireFightDeathSprites(); break;
        case kHeldWalking: unit->AcquireFightWalkSprites(); break;
        case kHeldMelee: unit->AcquireFightAttackSprite(direction); break;
        case kHeldCasting: unit->AcquireFightCastSprite(direction); break;
    }
    u.SpriteFlags |= flag;
}

// Gives back a set only if its bit is set, so callers may try every slot and flag. The unit must
// still be in the fight: without it nothing is released and the bit stays.
void TFightDialog::ReleaseSet(int slot, uint32_t flag) {
    TUnit* unit = Fight.GetUnit(slot);
    TUnitData& u = Units[slot];
    if (!unit || !(u.SpriteFlags & flag)) return;
    switch (flag) {
        case kHeldStanding: unit->ReleaseFightIdleSprites(); break;
        case kHeldDying: unit->ReleaseFightDeathSprites(); break;
        case kHeldWalking: unit->ReleaseFightWalkSprites(); break;
        case kHeldMelee: unit->ReleaseFightAttackSprites(); break;
        case kHeldCasting: unit->ReleaseFightCastSprites(); break;
    }
    u.SpriteFlags &= ~flag;
}

// Returns true only when no unit was dying during this call; the call that brings a unit to faDead
// still returns false.
bool TFightDialog::AnimateDeaths() {
    bool none = true;
    for (int s = 0; s < kFightSlots; ++s) {
        TUnit* unit = Fight.GetUnit(s);
        if (!unit) continue;
        TUnitData& u = Units[s];
        // Excluding faDying and faDead makes a dead unit enter here once, so its death sounds are
        // queued once.
        if (unit->IsDead() && u.Animation != faDying && u.Animation != faDead) {
            u.Animation = faDying, u.Frame = 0;
            if (const TUnitPrototype* p = unit->Prototype) {
                QueueSound(p->DeathSound1, Sfx());
                QueueSound(p->DeathSound2, Sfx());
            }
        }
        if (u.Animation != faDying) continue;
        none = false;
        const int32_t frames = FramesOf(SetSprite(unit, ussFightDying, u.Facing));
        // Without this exit, a missing sprite would leave Frame at 0 - 1 = -1 below.
        if (frames == 0) {
            u.Animation = faDead, u.Frame = 0;
            continue;
        }
        if (TickCounter % 8 == 0) ++u.Frame;
        // With 5 frames, Frame runs from 0 to 4, eight ticks each; on reaching 5 it is put back to
        // 4, the last valid frame.
        if (u.Frame >= frames) u.Animation = faDead, u.Frame = frames - 1;
    }
    return none;
}

bool TFightDialog::AnimateHits() {
    bool none = true;
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s)) continue;
        TUnit* unit = Fight.GetUnit(s);
        TUnitData& u = Units[s];
        // Only a standing unit starts the hit animation, so walking or casting is not interrupted
        // by a fresh wound.
        if (u.Animation == faStanding)
            for (const TWoundInfo& w : unit->Wounds)
                if (w.Age == 0) u.Animation = faHit, u.Frame = 0;
        if (u.Animation != faHit) continue;
        // A hit borrows the first three frames of the dying set, 0 to 2 at four ticks each.
        // Without that sprite the unit stands again at once and does not hold up the caller.
        if (u.Frame > 2 || !SetSprite(unit, ussFightDying, u.Facing)) {
            u.Animation = faStanding, u.Frame = 0;
            continue;
        }
        none = false;
        if (TickCounter % 4 == 0) ++u.Frame;
    }
    return none;
}

void TFightDialog::AnimateIdle() {
    for (int s = 0; s < kFightSlots; ++s) {
        if (!Fight.IsUnitAlive(s) || Units[s].Animation != faStanding) continue;
        TUnit* unit = Fight.GetUnit(s);
        TUnitData& u = Units[s];
        const TUnitPrototype* p = unit->Prototype;
        const int32_t mode = p ? p->IdleAnimationMode : 0, period = p ? p->IdleAnimationPeriod : 0;
        const int32_t frames = FramesOf(SetSprite(unit, ussFightStanding, u.Facing));
        if (mode == 0 || period <= 0 || frames <= 0) {
            u.Frame = 0;
            continue;
        }
        // Mode 1 loops without rest: period 5 and 4 frames give a cycle of 20 ticks.
        if (mode == 1) {
            if (TickCounter % period == 0) u.Frame = (u.Frame + 1) % frames;
        } else if (u.Frame != 0) {
            // In the other modes a started run goes on until it wraps to frame 0, where the random
            // draw below decides about the next one.
            if (TickCounter % period == 0) u.Frame = (u.Frame + 1) % frames;
        } else if (TickCounter % period == 0 && Platform::RandomNext() % 30 == 0) {
            // The remainder keeps a sprite of one frame at 0, since 1 % 1 is 0.
            u.Frame = 1 % frames;
        }
    }
}

// The delay of 0 to 14 counts calls of PlayDueSounds, which spreads out sounds queued in the same
// tick.
void TFightDialog::QueueSound(Astreams::TAudioStream* stream, int32_t volume) {
    // Cosmetic: never the game's generator.
    SoundQueue.Add(TSoundInfo{int32_t(Platform::RandomNext() % 15), volume, stream});
}

// Runs backwards so that deleting an entry does not shift those still to be visited. Delay 0 plays
// in the next call, delay 14 in the fifteenth.
void TFightDialog::PlayDueSounds() {
    for (int i = SoundQueue.Count() - 1; i >= 0; --i) {
        if (SoundQueue[i].Delay == 0) {
            GameData::PlaySound(SoundQueue[i].Stream, SoundQueue[i].Volume);
            SoundQueue.Delete(i);
        } else {
            --SoundQueue[i].Delay;
        }
    }
}

}  // namespace Main
