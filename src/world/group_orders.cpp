// The orders a player gives a group: walk to a cell, to a group (join, attack, meet) or to a
// location (enter, attack), cast a map spell, stop, unfold and fold the camp; and what a group
// does on arrival. An order answers at once when it fails or has nothing to do; otherwise the
// state machine answers when the walk, turn or cast is over.
#include "world/spell.h"
#include "definitions/spell_prototype.h"
#include "engine/action_thread.h"
#include "engine/sprite.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "platform/exceptions.h"
#include "services/game_settings.h"
#include "world/city.h"
#include "world/group.h"
#include "world/location.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// Taken from the whole group's points, not from one unit, and charged both for unfolding and for
// folding.
constexpr int32_t kCampCost = 6;
constexpr int kCampAnimationSprite = 1039;

void Post(TGroup& group, int32_t code) {
    if (TPlayer* owner = group.GetPlayer()) owner->PostResult(code);
}

// Goes with an arNoActionPoints result: callers set it before answering, so the player can tell a
// move cut short from one that could not start.
void StopShort(TGroup& group) {
    if (TPlayer* owner = group.GetPlayer()) owner->WalkStoppedShort = 1;
}

// The range layer is measured from one starting point, so it has to be computed again once the
// group stands somewhere else.
void RangeHere(TGroup& group) { group.Scenario->ComputeRange(group.Column(), group.Row(), &group); }

// Null means the group is out on the map. The order code branches on this, because in a city a
// path and its ranges start at the exits.
TCity* StandingCity(const TGroup& group) {
    if (!group.IsInSelectedCity()) return nullptr;
    return group.GetPlayer()->GetSelectedCity();
}

bool SameCell(const TField& cell, int32_t column, int32_t row) { return cell.Column == column && cell.Row == row; }

// A network game: some player plays on another machine.
bool IsNetworkGame(const TScenario& scenario) {
    for (const TPlayer* player : scenario.Players)
        if (player->Controller == kControllerRemote) return true;
    return false;
}

// Takes points one at a time, in slot order round and round, from units that still have some.
void TakeCampPoints(TGroup& group) {
    // Units with 3, 1 and 4 points: the first round takes one from each, the second one from the
    // first and third, the third one from the first. That makes 6 and leaves 0, 0 and 2.
    int32_t left = kCampCost;
    while (left > 0) {
        bool took = false;
        for (int i = 0; i < group.GetUnitCount() && left > 0; ++i)
            if (group.Units[i]->Stats.ActionPoints.Value > 0) {
                group.Units[i]->ChangeActionPoints(-1);
                --left;
                took = true;
            }
        // A round that took nothing means no unit has points left; without this the loop would not
        // end. Callers check the total first, so normally the full cost is found.
        if (!took) break;
    }
}

// What every move does first. False when the order has been answered already.
bool BeginMove(TGroup& group, bool refresh) {
    // Leftovers of an earlier walk must go: MoveAlongPath sets StopCellSet but does not clear it,
    // and LeaveCity would end the new move on an old stop cell.
    group.StopPending = 0;
    group.StopCellSet = 0;
    group.StopCell = TField{};
    group.PendingDiscovery = group.PendingEvent = 0;
    // A group in a city skips the fight and camp checks below, and its ranges are measured from
    // the city's entry cells instead of its own cell.
    if (TCity* city = StandingCity(group)) {
        if (refresh) group.Scenario->ComputeRangeFromArea(*city->EntryCells, city, &group);
        return true;
    }
    // A group about to fight or meet cannot walk away; it still answers.
    if (group.Engagement || group.EngagedBy || group.InFight) {
        Post(group, arBlocked);
        return false;
    }
    // Unfolding and folding count as in the way too, not just a standing camp. A group with mixed
    // marks is let through whatever its deployment state.
    if (group.DeploymentState != kDeploymentPacked && !group.HasMixedMarks()) {
        Post(group, arCampInTheWay);
        return false;
    }
    // With refresh false the caller vouches that the range layer already fits this group;
    // MoveAlongPath weighs the path against it.
    if (refresh) RangeHere(group);
    return true;
}

// Sends the group towards the cell, out of its city first when it stands in one. True when it
// stands on the cell now, so that what it came for follows at once; false when it walks there or
// the order has been answered.
bool StandsThereOrWalks(TGroup& group, int32_t column, int32_t row, int32_t pointsToKeep) {
    // Path[0] is the cell just outside the city. If that is the goal, leaving the city is the
    // whole move and no walk is started; otherwise MoveAlongPath builds the path again and leaves
    // by its first cell.
    if (StandingCity(group)) {
        if (group.Scenario->BuildPath(column, row, &group) <= 0) {
            Post(group, arCannotGo);
            return false;
        }
        if (!SameCell(group.Scenario->Path[0], column, row)) {
            group.MoveAlongPath(column, row, pointsToKeep);
            return false;
        }
        // False here means LeaveCity has posted the answer itself, so the caller must not go on to
        // attack, meet or enter.
        return group.LeaveCity(column, row, nullptr);
    }
    if (column != group.Column() || row != group.Row()) {
        group.MoveAlongPath(column, row, pointsToKeep);
        return false;
    }
    return true;
}

}  // namespace

void TGroup::MoveTo(int32_t column, int32_t row, bool refresh, int32_t pointsToKeep) {
    if (!BeginMove(*this, refresh)) return;
    // The state machine acts on these when the walk ends, so a plain move clears whatever an
    // earlier order left to do on arrival.
    JoinFlag = 0;
    ArrivalMode = kArrivalNone;
    TargetGroup = nullptr;
    TargetLocation = nullptr;
    if (StandingCity(*this)) {
        if (Scenario->BuildPath(column, row, this) <= 0) {
            Post(*this, arCannotGo);
            return;
        }
        if (SameCell(Scenario->Path[0], column, row)) {
            // Post only on true; on false LeaveCity has already answered, and a second result
            // would reach the player.
            if (LeaveCity(column, row, nullptr)) Post(*this, arDone);
            return;
        }
    } else if (column == Column() && row == Row()) {
        Post(*this, arDone);
        return;
    }
    MoveAlongPath(column, row, pointsToKeep);
}

void TGroup::MoveToJoin(TGroup* group, int32_t pointsToKeep, bool refresh) {
    if (!group) {
        Post(*this, arCannotGo);
        return;
    }
    if (!BeginMove(*this, refresh)) return;
    // The goal is the other group's own cell, while MoveToGroup below looks for a cell to approach
    // it from.
    int32_t column = group->Column(), row = group->Row();
    ArrivalMode = kArrivalNone;
    TargetLocation = nullptr;
    if (StandingCity(*this)) {
        if (Scenario->BuildPath(column, row, this) <= 0) {
            Post(*this, arCannotGo);
            return;
        }
        if (SameCell(Scenario->Path[0], column, row)) {
            // Passing the group keeps its cell from counting as taken. If leaving ends in a
            // discovery, LeaveCity does the join itself and returns false, so Join is not called
            // twice.
            if (LeaveCity(column, row, group)) {
                Join(group);
                Post(*this, arDone);
            }
            return;
        }
    } else if (column == Column() && row == Row()) {
        Join(group);
        Post(*this, arDone);
        return;
    }
    // Both must be set before the call: MoveAlongPath hands TargetGroup to LeaveCity when JoinFlag
    // is set.
    JoinFlag = 1;
    TargetGroup = group;
    MoveAlongPath(column, row, pointsToKeep);
}

void TGroup::MoveToGroup(TGroup* group, int32_t mode, bool refresh, int32_t pointsToKeep) {
    if (!BeginMove(*this, refresh)) return;
    int32_t column = 0, row = 0;
    // Failure returns before the fields below change, so the targets of the previous order stay as
    // they were.
    if (!group || !Scenario->FindApproachCell(group, this, column, row)) {
        Post(*this, arCannotGo);
        return;
    }
    JoinFlag = 0;
    // Kept for the end of a walk. When the group is there already, the same mode picks the
    // follow-up below, and a mode other than attack or meet just answers arDone.
    ArrivalMode = static_cast<uint8_t>(mode);
    TargetGroup = group;
    TargetLocation = nullptr;
    if (!StandsThereOrWalks(*this, column, row, pointsToKeep)) return;
    if (mode == kArrivalAttack)
        Attack(group);
    else if (mode == kArrivalMeet)
        Meet(group);
    else
        Post(*this, arDone);
}

void TGroup::MoveToLocation(TLocation* location, int32_t pointsToKeep, bool refresh) {
    if (!BeginMove(*this, refresh)) return;
    int32_t column = 0, row = 0;
    if (!location || !Scenario->FindEntryCell(location, this, column, row)) {
        Post(*this, arCannotGo);
        return;
    }
    JoinFlag = 0;
    TargetGroup = nullptr;
    TargetLocation = location;
    // For a location, meet stands for entering. It turns into an attack for an enemy city with
    // defenders; an enemy city without any is simply entered.
    ArrivalMode = kArrivalMeet;
    if (location->Kind == kMapObjectCity) {
        auto* city = static_cast<TCity*>(location);
        TPlayer* owner = GetPlayer();
        if (owner && owner->GetRelationToCity(city) == kRelationEnemy && city->HasDefenders())
            ArrivalMode = kArrivalAttack;
    }
    if (!StandsThereOrWalks(*this, column, row, pointsToKeep)) return;
    if (ArrivalMode == kArrivalAttack)
        AttackCity(location);
    else
        Enter(location);
}

// Plans how far the points reach before anything moves, then hands the walk to the state machine
// through Command. ArrivalMode, JoinFlag and the targets must be set by then, and the range layer
// must fit the starting place.
void TGroup::MoveAlongPath(int32_t column, int32_t row, int32_t pointsToKeep) {
    StepPaid = 0;
    bool inCity = StandingCity(*this) != nullptr;
    int n = inCity ? Scenario->BuildPath(column, row, this) : Scenario->BuildPathBetween(Column(), Row(), column, row, this);
    if (n <= 0) {
        Post(*this, arCannotGo);
        return;
    }
    auto range = [this](int i) {
        const TField& cell = Scenario->Path[i];
        return int32_t(Scenario->RangeLayer[Scenario->CellIndex(cell.Column, cell.Row)]);
    };
    // With 10 points and 2 to keep the budget is 8. Range values 3, 6, 9 along the path make e =
    // 2, the first cell out of reach, so the last one in reach is index 1.
    int32_t budget = GetActionPoints() - pointsToKeep;
    int e = -1;
    for (int i = 0; i < n && e < 0; ++i)
        if (range(i) > budget) e = i;
    // The path itself is affordable but entering at its end is not. With a budget of 8, an enter
    // cost of 3 and 6 for the last cell, 5 < 6, so e becomes n and the search for a stop starts at
    // the last cell.
    if (e < 0 && ArrivalMode == kArrivalMeet && TargetLocation &&
        budget - GetEnterCost(*TargetLocation) < range(n - 1))
        e = n;
    int f = -1;
    if (e >= 0) {
        // Walks back over cells held by others, since the group cannot end its walk on one. f
        // becomes -1 when no free cell is left before e.
        f = e - 1;
        while (f >= 0 && IsCellTaken(Scenario->Path[f].Column, Scenario->Path[f].Row)) --f;
        // In the example above, a taken cell 1 makes f = 0, and Path[0] is recorded as the stop.
        // If the cell just before e is free, the stop is recorded for meet alone.
        if (f != e - 1 || ArrivalMode == kArrivalMeet) {
            StopCellSet = 1;
            if (f >= 0) StopCell = Scenario->Path[f];
        }
    }
    // Refused while the group still stands where it was: either the first cell costs too much, or
    // there is no free cell to stop on. In a city this keeps it from leaving for nothing.
    if (range(0) > budget || (StopCellSet && f < 0)) {
        StopShort(*this);
        Post(*this, arNoActionPoints);
        return;
    }
    if (inCity) {
        // Leaving puts the group on Path[0], so the walk goes on from index 1. On false the order
        // is over and answered, and no walk may be started.
        if (!LeaveCity(Scenario->Path[0].Column, Scenario->Path[0].Row, JoinFlag ? TargetGroup : nullptr)) return;
        PathIndex = 1;
    } else {
        Split();
        PathIndex = 0;
    }
    Command = kGroupCommandWalk;
    // Read after LeaveCity has moved the group, so a walk out of a city starts at the exit cell.
    WalkStart = {static_cast<int16_t>(Column()), static_cast<int16_t>(Row())};
    TargetCell = {static_cast<int16_t>(column), static_cast<int16_t>(row)};
    PointsToKeep = pointsToKeep;
    LoadWalkSprites();
}

// Puts the group on the given exit cell and tells whether the order may go on. True also when it
// was not the city's standing group, with nothing changed; false when the move ended here and the
// result is posted.
bool TGroup::LeaveCity(int32_t column, int32_t row, TGroup* joinGroup) {
    TPlayer* owner = GetPlayer();
    TCity* city = owner ? owner->GetSelectedCity() : nullptr;
    if (!city || city->StandingGroup.get() != this) return true;
    X = static_cast<int16_t>(column * kCellSize + kCellSize / 2);
    Y = static_cast<int16_t>(row * kCellSize + kCellSize / 2);
    Facing = static_cast<uint8_t>(GetStepDirection(city->Column(), city->Row(), column, row));
    PlayerIndex = static_cast<uint8_t>(Scenario->CurrentPlayerIndex);
    // The map's object list owns the group from now on; the city stands with a new, empty one.
    city->StandingGroup.release();
    // The release has to come first: assigning over the pointer while it still held this group
    // would delete the object whose method is running.
    city->StandingGroup = std::make_unique<TGroup>(Scenario);
    city->StandingGroup->PlayerIndex = PlayerIndex;
    Scenario->AddObject(this);
    if (TPlayer* current = Scenario->GetCurrentPlayer()) current->SelectObject(this);
    UpdatePlayerFog();
    NotifySeen();
    owner = GetPlayer();
    // Read after the fog update and the notice to others, so that it covers what came into view
    // from the new cell.
    bool discovered = owner && owner->Discovery;
    TGroup* holder = Scenario->FindGroupAt(column, row, this);
    // The group to be joined does not count, as sharing its cell is the purpose of the order.
    bool taken = holder && holder != joinGroup;
    int32_t code = arDone;
    // Something was discovered, but the group cannot stop on a taken cell. The stop and its reason
    // are noted as pending and the walk goes on.
    if (discovered && taken) {
        StopPending = 1;
        PendingDiscovery = 1;
    }
    if (!discovered || taken) {
        // The normal way on. The exception is an exit cell that MoveAlongPath picked as the stop:
        // the move ends here for lack of points.
        if (!StopCellSet || !SameCell(StopCell, column, row)) return true;
        StopShort(*this);
        code = arNoActionPoints;
    } else {
        // A discovery on a free cell ends the move at once, so a join that was due here is made
        // now.
        if (joinGroup) Join(joinGroup);
        code = arDiscovered;
    }
    // The layer still holds distances from the city's entry cells.
    RangeHere(*this);
    Post(*this, code);
    return false;
}

void TGroup::CastSpell(int32_t casterID, int32_t spellID, int32_t column, int32_t row) {
    // The thread's action works on the old spell through a raw pointer, so it is stopped before
    // that spell is deleted.
    if (PreparationThread) {
        PreparationThread->Stop();
        delete PreparationThread;
        PreparationThread = nullptr;
    }
    delete Spell;
    TargetCell = {static_cast<int16_t>(column), static_cast<int16_t>(row)};
    Command = kGroupCommandCast;
    LoadCastSprites();
    SpellPrototype = FindSpellPrototype(spellID);
    SpellVolume = Main::GameSettings.SFXVolume;
    SpellStartX = X;
    SpellStartY = Y;
    SpellTargetX = column * kCellSize + kCellSize / 2;
    SpellTargetY = row * kCellSize + kCellSize / 2;
    SpellCasterID = casterID;
    Spell = new TSpell();
    Spell->Scenario = Scenario;
    PreparationThread = new DXApp::TActionThread();
    // Copied to locals so that the lambda captures values and not this; the thread then does not
    // read group fields that may change meanwhile.
    TSpell* spell = Spell;
    const TSpellPrototype* prototype = SpellPrototype;
    int32_t volume = SpellVolume, sx = SpellStartX, sy = SpellStartY, tx = SpellTargetX, ty = SpellTargetY;
    PreparationThread->SetActionMethod([=] {
        if (!prototype) throw Platform::Exception("Spell prototype not found (" + std::to_string(spellID) + ").");
        spell->SetPrototype(prototype, volume);
        spell->Start(sx, sy, tx, ty);
        spell->CasterID = casterID;
        // Division undoes the centring: if cells were 64 wide, column 3 would give 224, and 224 /
        // 64 is 3 again.
        spell->TargetColumn = tx / kCellSize;
        spell->TargetRow = ty / kCellSize;
    });
    try {
        PreparationThread->Start();
    } catch (const Platform::Exception&) {
        // No thread: the cast is dropped and answered like a failed preparation.
        delete PreparationThread;
        // Both pointers are nulled because the next CastSpell deletes what they hold; Command is
        // reset so that no cast is carried on without a spell.
        PreparationThread = nullptr;
        delete Spell;
        Spell = nullptr;
        Command = kGroupCommandNone;
        EndCasting();
        Post(*this, arBlocked);
    }
}

// Posts nothing, even when the request is ignored; the walk that was under way still gives its own
// answer.
void TGroup::Stop() {
    if (Engagement || EngagedBy || InFight) return;
    // Only a walk under way can be stopped.
    bool walking = Command == kGroupCommandWalk || State == kGroupTurningFirstStep ||
                   State == kGroupTurningNextStep || State == kGroupWalking;
    if (!walking) return;
    // Where a stop lands depends on when it is given, so machines of a network game would stop at
    // different cells; there the walk goes on to its end.
    if (IsNetworkGame(*Scenario)) return;
    // Just a request: the group is not halted here, and its position stays as it is.
    Command = kGroupCommandStop;
}

// Marks both groups, this one through Engagement and the other through EngagedBy. Either mark
// makes BeginMove refuse a move outside a city and Stop do nothing. Success posts no result here.
void TGroup::Attack(TGroup* group) {
    if (!group) {
        Post(*this, arCannotGo);
        return;
    }
    if (!CanAttack()) {
        StopShort(*this);
        RangeHere(*this);
        Post(*this, arNoActionPoints);
        return;
    }
    FaceCell(group->Column(), group->Row());
    group->FaceCell(Column(), Row());
    TargetGroup = group;
    Engagement = kArrivalAttack;
    group->EngagedBy = kArrivalAttack;
}

// Same pairing as an attack, but without a check of action points.
void TGroup::Meet(TGroup* group) {
    if (!group) {
        Post(*this, arCannotGo);
        return;
    }
    FaceCell(group->Column(), group->Row());
    group->FaceCell(Column(), Row());
    TargetGroup = group;
    Engagement = kArrivalMeet;
    group->EngagedBy = kArrivalMeet;
}

void TGroup::Enter(TLocation* location) {
    TPlayer* owner = GetPlayer();
    if (!location || !owner) {
        Post(*this, arCannotGo);
        return;
    }
    // The cost is checked here but not taken; PayEnterCost takes it separately.
    if (!CanEnter(location)) {
        StopShort(*this);
        RangeHere(*this);
        Post(*this, arNoActionPoints);
        return;
    }
    TPlayerAction action{};
    action.Kind = location->Kind == kMapObjectCity ? paEnterCity : paEnterBuilding;
    action.Args[0] = location->ID;
    owner->PostAction(false, action);
}

void TGroup::AttackCity(TLocation* location) {
    TPlayer* owner = GetPlayer();
    if (!location || !owner) {
        Post(*this, arCannotGo);
        return;
    }
    // Checked before the kind of location, so a group short of points gets that result even for a
    // location that is not a city.
    if (!CanAttack()) {
        StopShort(*this);
        RangeHere(*this);
        // Stored, not posted: no result action passes through the dispatch for this failure.
        owner->SetResult(arNoActionPoints);
        return;
    }
    if (location->Kind != kMapObjectCity) {
        Post(*this, arDone);
        return;
    }
    TPlayerAction action{};
    action.Kind = paAttackCity;
    action.Args[0] = location->ID;
    owner->PostAction(false, action);
}

// Uses the same cost that MoveAlongPath sets aside when it plans a walk to a location.
void TGroup::PayEnterCost(const TLocation* location) {
    if (location) ChangeActionPoints(-GetEnterCost(*location));
}

void TGroup::PayLeaveFightCost() { ChangeActionPoints(-RuleConstant(Data2::rcLeaveFightCost)); }

void TGroup::Unfold() {
    if (DeploymentState != kDeploymentPacked) {
        // Already a camp: nothing to do. Unfolding or folding: another order is under way.
        Post(*this, DeploymentState == kDeploymentCamp ? arDone : arBlocked);
    } else if (!CanUnfold()) {
        Post(*this, arBlocked);
    } else if (GetTotalActionPoints() < kCampCost) {
        Post(*this, arNoActionPoints);
    } else {
        // Paid at the start of the unfolding. The check above guarantees that the full 6 points
        // are there to take.
        TakeCampPoints(*this);
        DeploymentState = kDeploymentUnfolding;
        Frame = 0;
    }
    // Runs after a refusal as well, so occupancy is rebuilt whatever the outcome.
    Scenario->RebuildOccupancy();
}

void TGroup::Fold() {
    if (DeploymentState != kDeploymentCamp) {
        // The mirror of Unfold: a packed group is done already, one in the middle of unfolding or
        // folding is blocked.
        Post(*this, DeploymentState == kDeploymentPacked ? arDone : arBlocked);
    } else if (GetTotalActionPoints() < kCampCost) {
        Post(*this, arNoActionPoints);
    } else {
        TakeCampPoints(*this);
        DeploymentState = kDeploymentFolding;
        const Gfx::TSprite* animation =
            Data2::GlobalData ? Data2::GlobalData->InterfaceSprites[kCampAnimationSprite + CampVariant] : nullptr;
        int frames = animation ? animation->DrawableFrames() : 0;
        // Folding starts at the last frame, where unfolding starts at 0: 8 frames give 7. A
        // missing sprite or a single frame gives 0, which avoids a negative value wrapping round
        // in the unsigned byte.
        Frame = static_cast<uint8_t>(frames > 1 ? frames - 1 : 0);
    }
    Scenario->RebuildOccupancy();
}

}  // namespace GameData
