// The state machine every group on the map runs, one step per tick: turning, walking the
// scenario's path cell by cell and paying for it, stopping for discoveries and events, arriving,
// engaging, casting, dying, and the camp and idle animations. Each order ends here with exactly
// one answer to the owner.
#include <cstdlib>

#include "world/spell.h"
#include "definitions/spell_prototype.h"
#include "engine/action_thread.h"
#include "engine/sprite.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "platform/codepage.h"
#include "platform/random.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "world/decoration.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// Interface sprites of the camp animation (unfolding and folding), one per camp variant.
constexpr int kCampAnimationSprite = 1039;
// Percent of the base step time per MovementSpeed setting.
constexpr int32_t kStepTimePercent[11] = {240, 180, 133, 66, 0, 0, 0, 0, 0, 0, 0};
// Trigger of the areas a group walks into.
constexpr int32_t kTriggerAreaEntered = 6;
// Passed to FireUnitEvents when two groups have met, while the area trigger above goes to
// FireAreaEvents.
constexpr int32_t kTriggerMeeting = 2;
// The fog value ComputeStepSpeed looks for when it decides whether the viewer can watch a step.
constexpr uint8_t kVisibleNow = 2;

int DrawableFrames(const Gfx::TSprite* sprite) { return sprite ? sprite->DrawableFrames() : 0; }
// Used wherever a frame count becomes a divisor: a missing sprite has 0 frames, and a modulo by 0
// would crash.
int AtLeastOne(int count) { return count < 1 ? 1 : count; }

int CellDirection(int32_t c1, int32_t r1, int32_t c2, int32_t r2) { return GetStepDirection(c1, r1, c2, r2); }

// Results go to the owning player. A group without an owner simply answers nobody.
void Post(TGroup& group, int32_t code) {
    if (TPlayer* owner = group.GetPlayer()) owner->PostResult(code);
}

// Turns by one of eight directions along the shorter way. From 1 to 6, up is 5 and down is 3, so
// it goes 0, 7, 6. For an exact half turn both are 4 and the facing counts up. Adding 7 stands for
// subtracting 1, so the value can't go below 0.
void TurnNotch(TGroup& group) {
    if (group.Facing == group.TargetFacing) return;
    int up = (group.TargetFacing - group.Facing + 8) % 8;
    int down = (group.Facing - group.TargetFacing + 8) % 8;
    group.Facing = static_cast<uint8_t>(up > down ? (group.Facing + 7) % 8 : (group.Facing + 1) % 8);
}

// Stop, face and walk commands wait until this holds. A walking group qualifies only on a cell
// centre, so it is never left standing between two cells; casting, turning to a spell and dying
// can't be interrupted.
bool IsFreeToStop(const TGroup& group) {
    switch (group.State) {
        case kGroupIdle:
        case kGroupTurning:
        case kGroupTurningFirstStep:
        case kGroupTurningNextStep:
        case kGroupTurningInPlace:
            return true;
        case kGroupWalking:
            return IsCellCentre(group.X, group.Y);
        default:
            return false;
    }
}

// Reads StepOrigin and StepTarget, so BeginStep must have set them. It dereferences the scenario,
// which Tick checks before it runs the state machine.
int32_t StepCostNow(const TGroup& group) {
    return group.Scenario->StepCostFor(group.StepOrigin.Column, group.StepOrigin.Row, group.StepTarget.Column,
                                       group.StepTarget.Row, group.GetPlayer());
}

// The reserve in PointsToKeep can't be spent on walking: with 10 points and 4 to keep, a step of 6
// is affordable and one of 7 is not.
bool LacksPoints(const TGroup& group) { return StepCostNow(group) > group.GetActionPoints() - group.PointsToKeep; }

// Recomputes the scenario's range from the cell the group now stands on. It is called after a walk
// ends, once the group is idle.
void Range(TGroup& group) { group.Scenario->ComputeRange(group.Column(), group.Row(), &group); }

// An idle turn only drops its state, whereas the other states go through SetIdle, which also
// releases the leader's walk sprites.
void IdleOrTurnEnd(TGroup& group) {
    if (group.State == kGroupTurningInPlace)
        group.State = kGroupIdle;
    else
        group.SetIdle();
}

// Ends a walk that can't or mustn't go further. The owner's WalkStoppedShort is set before the
// answer is posted, so that it is already in place when the answer is handled.
void EndShort(TGroup& group) {
    if (TPlayer* owner = group.GetPlayer()) owner->WalkStoppedShort = 1;
    group.SetIdle();
    Range(group);
    Post(group, arNoActionPoints);
}

// The walk lost its way (its path was rebuilt under it): it ends where it stands, answered.
void EndLost(TGroup& group) {
    group.SetIdle();
    Range(group);
    Post(group, arCannotGo);
}

// Prepares the step from the present cell to Path[PathIndex], so the index must already point at
// the new cell. Clearing StepPaid makes WalkStep charge for the step once.
void BeginStep(TGroup& group) {
    group.StepOrigin = {static_cast<int16_t>(group.Column()), static_cast<int16_t>(group.Row())};
    group.StepTarget = group.Scenario->Path[group.PathIndex];
    group.StepPaid = 0;
    // This must follow the two cells above, since ComputeStepSpeed tests both against the viewer's
    // fog.
    group.ComputeStepSpeed();
    group.TargetFacing = static_cast<uint8_t>(
        CellDirection(group.StepOrigin.Column, group.StepOrigin.Row, group.StepTarget.Column, group.StepTarget.Row));
}

// The path belongs to the scenario and may have changed since the order. A next cell that is off
// the map, the same as the origin or more than one cell away is refused: from column 3 to column 5
// gives dc = 2. Callers then end the walk with EndLost.
bool IsNeighbourStep(const TGroup& group) {
    int dc = std::abs(group.StepTarget.Column - group.StepOrigin.Column);
    int dr = std::abs(group.StepTarget.Row - group.StepOrigin.Row);
    return dc <= 1 && dr <= 1 && (dc | dr) != 0 && group.Scenario->IsOnMap(group.StepTarget.Column, group.StepTarget.Row);
}

// Advances the camp's picture, and it alone completes unfolding and folding: the deployment state
// changes and the owner is answered on the last frame, not when the order is given.
void AnimateCamp(TGroup& group) {
    if (group.DeploymentState == kDeploymentCamp) {
        // A standing camp loops its sprite, one frame every 12 ticks.
        if (group.TickCounter % 12 == 0)
            group.Frame = static_cast<uint8_t>((group.Frame + 1) % AtLeastOne(DrawableFrames(group.GetSprite())));
    } else if (group.DeploymentState == kDeploymentUnfolding) {
        if (group.TickCounter % 6 != 0) return;
        ++group.Frame;
        const Gfx::TSprite* animation =
            Data2::GlobalData ? Data2::GlobalData->InterfaceSprites[kCampAnimationSprite + group.CampVariant] : nullptr;
        // At or past the last frame: an animation of 0 or 1 frames ends at once.
        if (group.Frame >= AtLeastOne(DrawableFrames(animation)) - 1) {
            group.Frame = 0;
            group.DeploymentState = kDeploymentCamp;
            Post(group, arDone);
        }
    } else if (group.DeploymentState == kDeploymentFolding) {
        if (group.TickCounter % 6 != 0) return;
        // Folding plays the unfolding animation backwards, so Frame counts down. The test keeps
        // the unsigned counter from wrapping from 0 to 255.
        if (group.Frame > 0) --group.Frame;
        if (group.Frame == 0) {
            group.DeploymentState = kDeploymentPacked;
            Post(group, arDone);
        }
    }
}

// Runs only for a packed group with nothing to do while no fight is running, since Frame is shared
// with walking, casting and dying and would otherwise be changed under them.
void AnimateIdle(TGroup& group) {
    if (group.State || group.Command || group.Engagement || group.EngagedBy || group.InFight ||
        group.DeploymentState != kDeploymentPacked || group.Scenario->FightRunning)
        return;
    TUnit* leader = group.GetLeader();
    if (!leader || !leader->Prototype) return;
    int32_t period = leader->Prototype->IdleAnimationPeriod;
    // A period of 0 would make the modulo below divide by zero.
    if (period < 1) period = 1;
    int frames = AtLeastOne(DrawableFrames(group.GetSprite()));
    bool due = group.TickCounter % period == 0;
    switch (leader->Prototype->IdleAnimationMode) {
        case 0:
            group.Frame = 0;
            break;
        case 1:
            if (due) group.Frame = static_cast<uint8_t>((group.Frame + 1) % frames);
            break;
        case 2:
            // Mode 2 rests on frame 0 and begins a cycle only on about one due tick in 50. Once it
            // has begun, the non-zero frame carries it on at each due tick until it wraps to 0.
            if (due && (group.Frame != 0 || Platform::RandomNext() % 50 == 0))
                group.Frame = static_cast<uint8_t>((group.Frame + 1) % frames);
            break;
        default:
            break;
    }
    // Every 10 ticks there is a chance of one in 70 to look about, roughly once in 700 ticks. Any
    // single remainder would do as well as 14.
    if (group.TickCounter % 10 == 0 && Platform::RandomNext() % 70 == 14) group.IdleTurn();
}

void WalkStep(TGroup& group);
void CastStep(TGroup& group);
void DyingStep(TGroup& group);

// Handles the waiting command. Returning without clearing Command keeps it waiting, so it is tried
// again at the next gate; clearing it means it has been taken.
void RunCommand(TGroup& group) {
    switch (group.Command) {
        case kGroupCommandStop:
            // A stop also waits until the group is on a cell that isn't taken, so it may walk on
            // for some cells before it halts and answers.
            if (!IsFreeToStop(group) || group.IsCellTaken(group.Column(), group.Row())) return;
            group.Command = kGroupCommandNone;
            if (group.State == kGroupTurningInPlace) {
                group.State = kGroupIdle;
            } else {
                group.SetIdle();
                Range(group);
            }
            Post(group, arDone);
            return;
        case kGroupCommandFace:
        case kGroupCommandIdleTurn:
            if (!IsFreeToStop(group)) return;
            if (group.Facing != group.WantedFacing) {
                group.TargetFacing = group.WantedFacing;
                // Both commands turn the same way, but the state remembers which one it was: an
                // ordered turn ends through SetIdle, an idle turn only by resetting the state.
                group.State = group.Command == kGroupCommandFace ? kGroupTurning : kGroupTurningInPlace;
            } else {
                IdleOrTurnEnd(group);
            }
            group.Command = kGroupCommandNone;
            return;
        case kGroupCommandWalk:
            if (!IsFreeToStop(group)) return;
            group.Command = kGroupCommandNone;
            // Already on the target cell: the order is answered at once, without a step or a cost.
            if (group.Column() == group.TargetCell.Column && group.Row() == group.TargetCell.Row) {
                IdleOrTurnEnd(group);
                Post(group, arDone);
                return;
            }
            group.Frame = 2;
            BeginStep(group);
            if (!IsNeighbourStep(group)) {
                EndLost(group);
                return;
            }
            // The group turns before it moves, and the points are checked when the turn is
            // complete. Only a group that already faces the right way is checked here.
            if (group.Facing != group.TargetFacing) {
                group.State = kGroupTurningFirstStep;
            } else if (LacksPoints(group)) {
                if (TPlayer* owner = group.GetPlayer()) owner->WalkStoppedShort = 1;
                IdleOrTurnEnd(group);
                Post(group, arNoActionPoints);
            } else {
                group.State = kGroupWalking;
            }
            return;
        case kGroupCommandCast: {
            // The command stays in place while the preparation thread runs, so the map goes on
            // ticking and the cast begins at the first gate after the thread has finished.
            if (group.PreparationThread && group.PreparationThread->IsRunning()) return;
            // A cast that needed no thread counts as prepared. The result must be read before the
            // thread object is deleted on the next line.
            bool prepared = !group.PreparationThread || group.PreparationThread->Success();
            delete group.PreparationThread;
            group.PreparationThread = nullptr;
            group.Frame = 0;
            group.Command = kGroupCommandNone;
            // A spell that could not be prepared is not turned to, cast or paid for.
            if (!prepared || !group.Spell) {
                delete group.Spell;
                group.Spell = nullptr;
                group.EndCasting();
                Post(group, arBlocked);
                return;
            }
            // A spell cast on the group's own cell has no direction to turn to, so casting starts
            // at once.
            if (group.Column() == group.TargetCell.Column && group.Row() == group.TargetCell.Row) {
                group.State = kGroupCasting;
                return;
            }
            group.TargetFacing =
                static_cast<uint8_t>(GetDirection(group.Column(), group.Row(), group.TargetCell.Column, group.TargetCell.Row));
            group.State = group.TargetFacing == group.Facing ? kGroupCasting : kGroupTurningToSpell;
            return;
        }
        case kGroupCommandDie: {
            group.Command = kGroupCommandNone;
            group.State = kGroupDying;
            group.Frame = 0;
            TPlayer* viewer = group.Scenario->ViewingPlayer;
            // The death sounds are played only if the viewing player can see the group; the
            // sprites are acquired either way, because DyingStep needs their frame counts.
            bool heard = viewer && viewer->CanSee(&group);
            for (int i = 0; i < group.GetUnitCount(); ++i) {
                TUnit* unit = group.Units[i];
                if (!unit->IsDead()) continue;
                unit->AcquireDeathSprites();
                if (heard && unit->Prototype) {
                    PlaySound(unit->Prototype->DeathSound1, Main::GameSettings.SFXVolume);
                    PlaySound(unit->Prototype->DeathSound2, Main::GameSettings.SFXVolume);
                }
            }
            return;
        }
        default:
            return;
    }
}

// Runs right after RunCommand in the same tick, so a state set by a command takes its first step
// at once.
void RunState(TGroup& group) {
    switch (group.State) {
        case kGroupTurning:
            TurnNotch(group);
            if (group.Facing == group.TargetFacing) group.SetIdle();
            break;
        case kGroupTurningInPlace:
            TurnNotch(group);
            if (group.Facing == group.TargetFacing) group.State = kGroupIdle;
            break;
        case kGroupTurningFirstStep:
        case kGroupTurningNextStep:
            TurnNotch(group);
            if (group.Facing != group.TargetFacing) break;
            group.Frame = 2;
            // The points are checked after the turn and before the first move, so a step that
            // can't be paid for is never begun.
            if (LacksPoints(group))
                EndShort(group);
            else
                group.State = kGroupWalking;
            break;
        case kGroupWalking:
            WalkStep(group);
            break;
        case kGroupTurningToSpell:
            TurnNotch(group);
            if (group.Facing == group.TargetFacing) group.State = kGroupCasting;
            break;
        case kGroupCasting:
            CastStep(group);
            break;
        case kGroupDying:
            DyingStep(group);
            break;
        default:
            break;
    }
}

// Ends a walk on its target cell. The group is made idle and its range recomputed first, because
// joining, attacking, meeting or entering starts from a standing group.
void Arrive(TGroup& group) {
    group.SetIdle();
    Range(group);
    // A reason to stop that came up on a held cell on the way is reported at the target.
    int32_t done = !group.StopPending ? arDone : group.PendingDiscovery ? arDiscovered : arEvent;
    if (group.JoinFlag) {
        group.Join(group.TargetGroup);
        Post(group, group.StopPending ? arDiscovered : arDone);
        return;
    }
    switch (group.ArrivalMode) {
        // A target group takes precedence over a target location. If neither is left, the owner is
        // told that the walk can't be completed; otherwise the answer is left to the call made
        // here.
        case kArrivalAttack:
            if (group.TargetGroup)
                group.Attack(group.TargetGroup);
            else if (group.TargetLocation)
                group.AttackCity(group.TargetLocation);
            else
                Post(group, arCannotGo);
            return;
        case kArrivalMeet:
            if (group.TargetGroup)
                group.Meet(group.TargetGroup);
            else if (group.TargetLocation)
                group.Enter(group.TargetLocation);
            else
                Post(group, arCannotGo);
            return;
        default:
            Post(group, done);
            return;
    }
}

// Moves one notch towards the centre of StepTarget. Everything after the centre test runs once per
// cell: fog and events first, then reasons to stop, then arrival, then the next step of the path.
void WalkStep(TGroup& group) {
    TScenario& scenario = *group.Scenario;
    int32_t cost = StepCostNow(group);
    int32_t centreX, centreY;
    GetCellCentre(group.StepTarget.Column, group.StepTarget.Row, centreX, centreY);
    // Never past the centre: a group off the 4-pixel lattice still lands on it.
    auto toward = [&](int32_t from, int32_t to) {
        int32_t difference = to - from;
        // The move is limited to the distance left: from 100 to 120 at 4 pixels it goes to 104,
        // from 118 straight to 120. The exact landing matters, as the centre test below compares
        // for equality.
        int32_t step = std::min<int32_t>(std::abs(difference), group.PixelsPerStep);
        return from + (difference > 0 ? step : difference < 0 ? -step : 0);
    };
    int index = scenario.Objects.IndexOf(&group);
    int32_t x = toward(group.X, centreX), y = toward(group.Y, centreY);
    // An object in the scenario's list is moved through MoveObject; only a group that isn't listed
    // has its coordinates written directly.
    if (index >= 0)
        scenario.MoveObject(index, x, y);
    else {
        group.X = static_cast<int16_t>(x);
        group.Y = static_cast<int16_t>(y);
    }
    // Each step is paid once, at its first move, whatever the walk sprite's frame count.
    if (!group.StepPaid) {
        group.ChangeActionPoints(-cost);
        group.StepPaid = 1;
    }
    group.Frame = static_cast<uint8_t>((group.Frame + 1) % AtLeastOne(DrawableFrames(group.GetSprite())));
    if (group.X != centreX || group.Y != centreY) return;

    group.UpdatePlayerFog();
    group.NotifySeen();
    bool event = group.FireAreaEvents(kTriggerAreaEntered);
    // A reason put off on an earlier, taken cell counts again here, so the walk ends on the first
    // free cell after it.
    event = event || (group.StopPending && group.PendingEvent);
    TPlayer* owner = group.GetPlayer();
    bool discovered = (owner && owner->Discovery) || (group.StopPending && group.PendingDiscovery);
    bool taken = group.IsCellTaken(group.Column(), group.Row());
    bool onTarget = group.Column() == group.TargetCell.Column && group.Row() == group.TargetCell.Row;
    // A group may not stop on a taken cell. The reason is stored in the pending flags and the walk
    // goes on; if this is the target cell, Arrive deals with it.
    if ((event || discovered) && taken) {
        group.StopPending = 1;
        group.PendingEvent = group.PendingEvent || event;
        group.PendingDiscovery = group.PendingDiscovery || discovered;
    } else if (event || discovered) {
        group.SetIdle();
        // SetIdle comes first, then the join, so a group stopped by an event exactly on its target
        // still joins the group it was sent to.
        if (onTarget && group.JoinFlag) group.Join(group.TargetGroup);
        Range(group);
        Post(group, event && !discovered ? arEvent : arDiscovered);
        return;
    } else if (group.StopCellSet && group.Column() == group.StopCell.Column && group.Row() == group.StopCell.Row) {
        EndShort(group);
        return;
    }
    if (onTarget) {
        Arrive(group);
        return;
    }
    // Keeps the index inside the path array; a path that runs out before the target counts as
    // lost.
    if (group.PathIndex + 1 >= kPathLength) {
        EndLost(group);
        return;
    }
    ++group.PathIndex;
    BeginStep(group);
    if (!IsNeighbourStep(group)) {
        EndLost(group);
        return;
    }
    if (group.TargetFacing != group.Facing) group.State = kGroupTurningNextStep;
    // Tested even when a turn is due, so a group that can't pay for the next step stops at once
    // instead of turning towards it first.
    if (LacksPoints(group)) EndShort(group);
}

// Plays the casting animation to its end, then charges the caster and hands the spell over. In a
// camp there is no casting animation, so the spell goes off on the first call.
void CastStep(TGroup& group) {
    int frames = AtLeastOne(DrawableFrames(group.GetSprite()));
    bool camp = group.DeploymentState == kDeploymentCamp;
    if (!camp) ++group.Frame;
    if (!camp && group.Frame < frames) return;
    if (!camp) group.Frame = 0;
    group.EndCasting();
    TSpell* spell = group.Spell;
    // The group gives up its pointer before the scenario receives the spell, so the two never hold
    // it at once.
    group.Spell = nullptr;
    if (!spell) {
        Post(group, arDone);
        return;
    }
    const TSpellPrototype* prototype = spell->Prototype ? FindSpellPrototype(spell->Prototype->ID) : nullptr;
    // The caster is looked up by ID, since the unit may no longer be in the group. Without it
    // nothing is charged, but the spell is still cast.
    if (TUnit* caster = group.FindUnitByID(spell->CasterID); caster && prototype) {
        caster->ChangeActionPoints(-prototype->ActionPointCost);
        caster->ChangeMana(-prototype->ManaCost);
    }
    group.Scenario->SetCastingSpell(spell);
}

Gfx::TSprite* DyingSprite(const TUnit& unit, int direction) { return unit.Sprites.Sets[ussMapDying][direction]; }

// Advances the shared death animation and turns dead units other than the leader into corpses as
// their own animations run out. The leader is treated apart because the group is drawn with its
// sprites.
void DyingStep(TGroup& group) {
    TUnit* leader = group.GetLeader();
    if (!leader) {
        group.State = kGroupIdle;
        group.Frame = 0;
        return;
    }
    ++group.Frame;
    int leaderFrames = DrawableFrames(DyingSprite(*leader, group.Facing));
    // Once a dead leader's animation is complete, the other dead units are turned into corpses
    // too, even if theirs are longer.
    bool leaderDone = leader->IsDead() && group.Frame >= leaderFrames;
    // Going from the last slot down keeps the slots still to come in place when a unit is removed.
    // The test below covers a count that has dropped further.
    for (int slot = group.GetUnitCount() - 1; slot >= 0; --slot) {
        if (slot >= group.GetUnitCount()) continue;
        TUnit* unit = group.Units[slot];
        int direction = Platform::RandomNext() % 8;
        if (unit == leader || !unit->IsDead()) continue;
        int frames = DrawableFrames(DyingSprite(*unit, direction));
        if (group.Frame < frames && !leaderDone) continue;
        auto* corpse = new TNaturalCorpse(group.Scenario);
        int32_t days = -1;
        if (!unit->KilledByScript) {
            // The lifetime varies from two days below the rule's value to one above: with a value
            // of 5 it is 3 to 6. A negative result becomes 0, which keeps it apart from the -1
            // used for units killed by a script.
            days = Platform::RandomNext() % 4 + RuleConstant(Data2::rcCorpseLifetime) - 2;
            if (days < 0) days = 0;
        }
        int32_t spriteID = unit->Prototype ? unit->Prototype->Sprites[ussMapDying][direction] : 0;
        // The corpse shows the last frame of the dying sprite, or frame 0 if the sprite has none.
        corpse->Setup(spriteID, frames > 0 ? frames - 1 : 0, days, kCorpseDrawLayer, group.Y, group.X);
        group.Scenario->AddObjectDeferred(corpse);
        group.RemoveUnit(slot, true, false);
    }
    bool othersDead = false;
    for (int i = 0; i < group.GetUnitCount(); ++i)
        if (group.Units[i] != leader && group.Units[i]->IsDead()) othersDead = true;
    if (!othersDead && (!leader->IsDead() || group.Frame >= leaderFrames)) {
        group.State = kGroupIdle;
        group.Frame = 0;
        return;
    }
    if (leader->IsDead() && group.Frame >= leaderFrames) group.Frame = static_cast<uint8_t>(AtLeastOne(leaderFrames) - 1);
}

// Waits until the two groups face each other before the fight or meeting begins, and is called on
// every tick because the turns take several gates. A target that isn't packed can't turn, so only
// the walker's facing counts then.
void CheckEngagement(TGroup& group) {
    if (!group.Engagement) return;
    TGroup* target = group.TargetGroup;
    TPlayer* owner = group.GetPlayer();
    if (!target) {
        // The other group is gone: the attack or meeting ends, answered.
        group.Engagement = 0;
        Post(group, arDone);
        return;
    }
    if (CellDirection(group.Column(), group.Row(), target->Column(), target->Row()) != group.Facing) return;
    if (target->DeploymentState == kDeploymentPacked &&
        CellDirection(target->Column(), target->Row(), group.Column(), group.Row()) != target->Facing)
        return;
    // The mode is copied because both groups' engagement marks are cleared before it is acted on,
    // so the same encounter can't be started twice.
    int engagement = group.Engagement;
    group.Engagement = 0;
    target->EngagedBy = 0;
    if (engagement == kArrivalAttack) {
        // Both groups are marked as fighting even when the attacker has no owner; only the action
        // that reports the fight needs one.
        group.InFight = target->InFight = 1;
        if (owner) {
            TPlayerAction action{};
            action.Kind = paFight;
            action.Args[0] = target->ID;
            owner->PostAction(false, action);
        }
    } else {
        group.InFight = target->InFight = 0;
        if (owner) {
            // The talks belong to the group that was met (its characters speak), not the walker.
            target->FireUnitEvents(group.PlayerIndex, kTriggerMeeting);
            owner->PostResult(arDone);
        }
    }
}

// The static strings are converted to code page 1250 once, on the first call, and copied from then
// on.
std::string RelationPrefix(int32_t relation) {
    static const std::string enemy = Platform::Utf8ToCp1250("Nepriateľská skupina");
    static const std::string own = Platform::Utf8ToCp1250("Tvoja skupina");
    static const std::string neutral = Platform::Utf8ToCp1250("Neutrálna skupina");
    static const std::string friendly = Platform::Utf8ToCp1250("Priateľská skupina");
    static const std::string plain = "Skupina";
    switch (relation) {
        case kRelationEnemy:
            return enemy;
        case kRelationSelf:
            return own;
        case kRelationNeutral:
            return neutral;
        case kRelationFriend:
            return friendly;
        default:
            return plain;  // the owner is missing from the scenario
    }
}

// The owner's relation to the viewer, then each unit as TUnit::GetDisplayName shows it.
void RebuildDisplayName(TGroup& group) {
    TPlayer* viewer = group.Scenario->ViewingPlayer;
    const int32_t relation = viewer ? viewer->GetRelation(group.GetPlayer()) : kRelationNone;
    const int count = group.GetUnitCount();
    TGroup::TDisplayNameSource& source = group.DisplayNameSource;
    // The sizes are compared first, and the loop below stops as soon as same is false, so it never
    // reads past the stored units.
    bool same = source.Built && source.Relation == relation && source.Units.size() == size_t(count);
    for (int i = 0; same && i < count; ++i) {
        const TUnit& unit = *group.Units[i];
        same = source.Units[size_t(i)].first == unit.Name && source.Units[size_t(i)].second == unit.Stats.Level;
    }
    if (same) return;
    // Gives a heading line and then the units, such as "Tvoja skupina:" followed by two names
    // separated by a comma.
    std::string name = RelationPrefix(relation) + ":\n";
    source.Units.clear();
    for (int i = 0; i < count; ++i) {
        const TUnit& unit = *group.Units[i];
        if (i) name += ", ";
        name += unit.GetDisplayName();
        source.Units.emplace_back(unit.Name, unit.Stats.Level);
    }
    source.Relation = relation;
    source.Built = true;
    group.DisplayName = std::move(name);
}

}  // namespace

// Order matters here: the helpers after the scenario check dereference it without testing, and the
// counter is raised before the animations and the gate that take its remainder.
void TGroup::Tick() {
    TMapObject::Tick();
    // The marker under a selected group is animated, so the group must be redrawn even when it
    // stands still.
    if (Selected) ForceRedraw = 1;
    if (!Scenario) return;
    AgeWounds();
    RebuildDisplayName(*this);
    ++TickCounter;
    AnimateCamp(*this);
    AnimateIdle(*this);
    // Walking runs at the pace set by ComputeStepSpeed, the other states at one action every 5
    // ticks. A half turn needs four notches, so it takes 15 ticks after the first one.
    bool gate = State != kGroupWalking ? TickCounter % 5 == 0 : TickCounter % AtLeastOne(TicksPerStep) == 0;
    if (gate) {
        RunCommand(*this);
        RunState(*this);
    }
    CheckEngagement(*this);
}

// Starts a looping idle animation at a random frame, so that groups of the same kind don't move in
// step. Only mode 1 loops all the time; a random frame would be wrong for the modes that rest on
// frame 0.
void TGroup::RandomizeFrame() {
    if (State || Command || Engagement || InFight || DeploymentState != kDeploymentPacked) return;
    TUnit* leader = GetLeader();
    if (!leader || !leader->Prototype || leader->Prototype->IdleAnimationMode != 1 ||
        leader->Prototype->IdleAnimationPeriod == 0)
        return;
    int frames = DrawableFrames(GetSprite());
    if (frames > 0) Frame = static_cast<uint8_t>(Platform::RandomNext() % frames);
}

void TGroup::IdleTurn() {
    if (Engagement || EngagedBy || InFight || DeploymentState != kDeploymentPacked) return;
    Command = kGroupCommandIdleTurn;
    // The remainder less 1 turns the group by -1, 0 or +1. Adding 8 keeps facing 0 from going
    // negative: 0 - 1 + 8 is 7.
    WantedFacing = static_cast<uint8_t>((Facing + Platform::RandomNext() % 3 - 1 + 8) % 8);
}

// Releases the leader's walk sprites along with the state, so it is the proper end of a walk;
// setting State alone would leave them held.
void TGroup::SetIdle() {
    State = kGroupIdle;
    if (TUnit* leader = GetLeader()) leader->ReleaseWalkSprites();
}

// The counterpart of SetIdle for a cast: it releases the cast sprites and leaves the walk sprites
// alone.
void TGroup::EndCasting() {
    State = kGroupIdle;
    if (TUnit* leader = GetLeader()) leader->ReleaseCastSprites();
}

void TGroup::ComputeStepSpeed() {
    PixelsPerStep = 4;
    int32_t speed = Main::GameSettings.MovementSpeed;
    if (speed < 0) speed = 0;
    if (speed > 10) speed = 10;
    // Rounds three base ticks by the percentage: settings 0 to 3 give 7, 5, 4 and 2 ticks per
    // move. From 4 on the result is 0, which the last line raises to 1.
    TicksPerStep = static_cast<int16_t>((3 * kStepTimePercent[speed] + 50) / 100);
    TPlayer* owner = GetPlayer();
    TPlayer* viewer = Scenario ? Scenario->ViewingPlayer : nullptr;
    if (owner && viewer && owner != viewer) {
        auto seen = [&](const TField& cell) {
            return Scenario->IsOnMap(cell.Column, cell.Row) &&
                   viewer->Fog->GetCell(cell.Column, cell.Row, 0) == kVisibleNow;
        };
        // A foreign group whose step the viewer can see at neither end moves 40 pixels on every
        // tick, so the player doesn't wait for walks that can't be watched. One visible end is
        // enough to keep the normal pace.
        if (!seen(StepOrigin) && !seen(StepTarget)) {
            TicksPerStep = 1;
            PixelsPerStep = 40;
        }
    }
    if (TicksPerStep < 1) TicksPerStep = 1;
}

// Accepts any integer, also a negative one: -1 becomes 7 and 8 becomes 0. It only files a command,
// replacing one still waiting, and the turn starts at a later gate.
void TGroup::FaceDirection(int32_t facing) {
    WantedFacing = static_cast<uint8_t>(((facing % 8) + 8) % 8);
    Command = kGroupCommandFace;
}

// EngagedBy isn't a bar here, so a group that is being engaged can still be turned towards the
// other, which CheckEngagement waits for. The group's own cell is refused because it gives no
// direction.
void TGroup::FaceCell(int32_t column, int32_t row) {
    if (Engagement || InFight || DeploymentState != kDeploymentPacked) return;
    if (column == Column() && row == Row()) return;
    FaceDirection(CellDirection(Column(), Row(), column, row));
}

// Pairs with the release in SetIdle and must be called before the walking sprites are needed. A
// group without a leader loads nothing.
void TGroup::LoadWalkSprites() {
    if (TUnit* leader = GetLeader()) leader->AcquireWalkSprites();
}

// Pairs with the release in EndCasting.
void TGroup::LoadCastSprites() {
    if (TUnit* leader = GetLeader()) leader->AcquireCastSprites();
}

}  // namespace GameData
