// A group's record, its unit slots, the queries that panels and computer players ask, the
// notifications and triggers it raises, its camp's cells, and splitting and joining.
#include "definitions/rule_ids.h"
#include "world/group.h"

#include <climits>

#include "world/spell.h"
#include "engine/action_thread.h"
#include "foundation/random.h"
#include "platform/exceptions.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/location.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// Camp variant of groups that hold a creature of one of these classes.
bool NeedsLargeCamp(int64_t unitType) { return unitType == utAnimal || unitType == utUndead || unitType == utLargeCamp; }
// Lies just above the ordinary variants 0 to 3, which are drawn at random.
constexpr int32_t kLargeCampVariant = 4;
constexpr int32_t kCampVariants = 5;
// Saved terrain cost up to which a camp may stand on a cell.
constexpr int32_t kCampMaxCost = 9;

bool IsFriendly(int32_t relation) { return relation == kRelationSelf || relation == kRelationFriend; }

}  // namespace

// Kind is what other code tests before it casts a TMapObject to TGroup, as TFog does with the
// scenario's objects.
TGroup::TGroup(TScenario* scenario) : TMapObject(scenario) {
    Kind = kMapObjectGroup;
    DisplayName = "Skupina";
}

TGroup::~TGroup() {
    // A spell still being prepared works on this group's spell: wait for it, then free both.
    if (PreparationThread) {
        PreparationThread->Stop();
        delete PreparationThread;
    }
    delete Spell;
}

void TGroup::Assign(const Data::TDataObject&) {}

// Reads the fields in exactly the order SaveToStream writes them; a change to one needs the same
// change in the other. The units themselves must already be in Scenario->Units, since the record
// holds only their IDs.
void TGroup::LoadFromStream(Platform::Stream& stream) {
    TMapObject::LoadFromStream(stream);
    // The record fills just the first count slots, so old pointers behind them would otherwise
    // survive. Units always sit at the front, with null slots after them.
    for (TUnit*& unit : Units) unit = nullptr;
    Facing = stream.ReadValue<uint8_t>();
    PlayerIndex = stream.ReadValue<uint8_t>();
    int32_t count = stream.ReadValue<int32_t>();
    // Checked before the loop, which would otherwise write past the end of Units.
    if (Facing >= kDirectionCount || count < 0 || count > kGroupSlots) throw Data::EInvalidData();
    for (int i = 0; i < count; ++i) {
        int32_t id = stream.ReadValue<int32_t>();
        TUnit* unit = Scenario->Units.GetByID(id);
        if (!unit) throw Platform::Exception("Object with given ID not found (" + std::to_string(id) + ").");
        unit->Owner = this;
        Units[i] = unit;
    }
    TickCounter = stream.ReadValue<int32_t>();
    TicksPerStep = stream.ReadValue<int16_t>();
    Frame = stream.ReadValue<uint8_t>();
    Command = stream.ReadValue<uint8_t>();
    State = stream.ReadValue<uint8_t>();
    TargetFacing = stream.ReadValue<uint8_t>();
    WantedFacing = stream.ReadValue<uint8_t>();
    for (TField* cell : {&WalkStart, &StepOrigin, &StepTarget, &TargetCell}) {
        cell->Column = stream.ReadValue<int16_t>();
        cell->Row = stream.ReadValue<int16_t>();
    }
    // Two values that are read and dropped, matching the zeros SaveToStream writes. They keep the
    // fields after them in step.
    stream.ReadValue<int16_t>();
    stream.ReadValue<int16_t>();
    PathIndex = stream.ReadValue<int16_t>();
    JoinFlag = stream.ReadValue<uint8_t>();
    ArrivalMode = stream.ReadValue<uint8_t>();
    Engagement = stream.ReadValue<uint8_t>();
    EngagedBy = stream.ReadValue<uint8_t>();
    InFight = stream.ReadValue<uint8_t>();
    SeenMark = stream.ReadValue<uint8_t>();
    StopPending = stream.ReadValue<uint8_t>();
    StopCellSet = stream.ReadValue<uint8_t>();
    StopCell.Column = stream.ReadValue<int16_t>();
    StopCell.Row = stream.ReadValue<int16_t>();
    DeploymentState = stream.ReadValue<int32_t>();
    CampVariant = stream.ReadValue<int32_t>();
    // Facings, camp variants and the path index select sprites and path entries; a state the
    // machine does not know would leave an order unanswered.
    if (TargetFacing >= kDirectionCount || WantedFacing >= kDirectionCount || Command > kGroupCommandIdleTurn ||
        State > kGroupTurningInPlace || PathIndex < 0 || PathIndex >= kPathLength ||
        DeploymentState < kDeploymentPacked || DeploymentState > kDeploymentFolding || CampVariant < 0 ||
        CampVariant >= kCampVariants)
        throw Data::EInvalidData();
}

// Split marks, the target pointers and the pending flags are not written, so loading does not
// restore them.
void TGroup::SaveToStream(Platform::Stream& stream) const {
    TMapObject::SaveToStream(stream);
    stream.WriteValue<uint8_t>(Facing);
    stream.WriteValue<uint8_t>(PlayerIndex);
    int count = GetUnitCount();
    stream.WriteValue<int32_t>(count);
    for (int i = 0; i < count; ++i) stream.WriteValue<int32_t>(Units[i]->ID);
    stream.WriteValue<int32_t>(TickCounter);
    stream.WriteValue<int16_t>(TicksPerStep);
    for (uint8_t b : {Frame, Command, State, TargetFacing, WantedFacing}) stream.WriteValue<uint8_t>(b);
    for (const TField* cell : {&WalkStart, &StepOrigin, &StepTarget, &TargetCell}) {
        stream.WriteValue<int16_t>(cell->Column);
        stream.WriteValue<int16_t>(cell->Row);
    }
    stream.WriteValue<int16_t>(0);
    stream.WriteValue<int16_t>(0);
    stream.WriteValue<int16_t>(PathIndex);
    for (uint8_t b : {JoinFlag, ArrivalMode, Engagement, EngagedBy, InFight, SeenMark, StopPending, StopCellSet})
        stream.WriteValue<uint8_t>(b);
    stream.WriteValue<int16_t>(StopCell.Column);
    stream.WriteValue<int16_t>(StopCell.Row);
    stream.WriteValue<int32_t>(DeploymentState);
    stream.WriteValue<int32_t>(CampVariant);
}

// Only empties the slots: the units are neither deleted nor told that they have lost their owner.
// RemoveAllUnits is the way to get rid of them.
void TGroup::Clear() {
    TMapObject::Clear();
    Facing = 0;
    PlayerIndex = kNoPlayer;
    for (int i = 0; i < kGroupSlots; ++i) {
        Units[i] = nullptr;
        SplitMarks[i] = 0;
    }
    TickCounter = 0;
    TicksPerStep = 1;
    PixelsPerStep = 4;
    Frame = Command = State = TargetFacing = WantedFacing = 0;
    WalkStart = StepOrigin = StepTarget = TargetCell = StopCell = TField{};
    PathIndex = 0;
    TargetGroup = nullptr;
    TargetLocation = nullptr;
    JoinFlag = ArrivalMode = Engagement = EngagedBy = InFight = 0;
    PointsToKeep = 0;
    DeploymentState = kDeploymentPacked;
    CampVariant = 0;
    SeenMark = StopPending = StopCellSet = PendingDiscovery = PendingEvent = StepPaid = 0;
}

void TGroup::ApplyToMap() {}

// Split marks last only as long as the selection, so a later order is not split by marks forgotten
// earlier.
void TGroup::Deselect() {
    TMapObject::Deselect();
    for (uint8_t& mark : SplitMarks) mark = 0;
}

// ---- Units ----

void TGroup::AddUnit(TUnit* unit, bool registerUnit, bool newID, bool notify) {
    int count = GetUnitCount();
    // Checked before anything changes: on a full group the unit stays unregistered and its owner
    // untouched.
    if (count >= kGroupSlots) throw Platform::Exception("Maximum number of units in group reached.");
    if (registerUnit) Scenario->RegisterUnit(unit, newID);
    unit->Owner = this;
    Units[count] = unit;
    SplitMarks[count] = 0;
    // The player's AI is told after the unit is registered and has its owner and slot.
    if (notify)
        if (TPlayer* player = GetPlayer(); player && player->AI) player->AI->AddUnit(unit);
    // The new unit sits in the last slot, so a hero has to be carried forward from there.
    HeroesFirst();
    UpdateCampVariant();
    ForceRedraw = 1;
}

// A slot outside the units held is ignored. Without removeFromScenario the unit lives on with no
// owner, and the caller has to place it.
void TGroup::RemoveUnit(int slot, bool removeFromScenario, bool notify) {
    int count = GetUnitCount();
    if (slot < 0 || slot >= count) return;
    TUnit* unit = Units[slot];
    // The AI hears of it while the unit still has its owner and slot.
    if (notify)
        if (TPlayer* player = GetPlayer(); player && player->AI) player->AI->RemoveUnit(unit, true);
    unit->Owner = nullptr;
    // Closes the gap and moves the split marks along with their units. Removing slot 1 of 4 moves
    // slots 2 and 3 to 1 and 2, and slot 3 becomes null.
    for (int i = slot; i < count - 1; ++i) {
        Units[i] = Units[i + 1];
        SplitMarks[i] = SplitMarks[i + 1];
    }
    Units[count - 1] = nullptr;
    SplitMarks[count - 1] = 0;
    // Comes once no slot points to the unit any more, and nothing below uses it.
    if (removeFromScenario && Scenario) Scenario->DeleteUnit(unit);
    HeroesFirst();
    UpdateCampVariant();
    ForceRedraw = 1;
}

void TGroup::RemoveUnitByPointer(TUnit* unit, bool removeFromScenario, bool notify) {
    for (int i = 0; i < GetUnitCount(); ++i)
        if (Units[i] == unit) {
            // Returns at once, as the removal shifts the slots being walked. A unit that is not in
            // the group changes nothing.
            RemoveUnit(i, removeFromScenario, notify);
            return;
        }
}

void TGroup::RemoveAllUnits(bool notify) {
    // Works from the back, so the slot is the last one each time and nothing has to shift. The
    // units are deleted from the scenario too.
    for (int slot = GetUnitCount() - 1; slot >= 0; --slot) RemoveUnit(slot, true, notify);
}

// One pass from the back carries a hero to slot 0 and keeps the others in order: a, b, H becomes
// a, H, b and then H, a, b. Marks are swapped with their units, or a split would take the wrong
// ones.
void TGroup::HeroesFirst() {
    for (int i = GetUnitCount() - 1; i >= 1; --i)
        if (Units[i]->Hero) {
            std::swap(Units[i], Units[i - 1]);
            std::swap(SplitMarks[i], SplitMarks[i - 1]);
        }
}

void TGroup::UpdateCampVariant() {
    // A camp that is standing, unfolding or folding keeps its look while units come and go.
    if (DeploymentState != kDeploymentPacked) return;
    for (int i = 0; i < GetUnitCount(); ++i)
        if (NeedsLargeCamp(Units[i]->UnitType)) {
            CampVariant = kLargeCampVariant;
            return;
        }
    // Takes a number from the shared game generator, so calling this more or less often shifts the
    // random results that follow.
    CampVariant = Base::NextRandom(Base::GameRandom) % 4;
}

// Prefers the hero, otherwise slot 0. If that unit is dead, the living unit in the highest slot
// leads: with a dead hero in slot 0 and living units in 1 and 2, it is slot 2. A group of only
// dead units still returns its dead leader; null means no units at all.
TUnit* TGroup::GetLeader() const {
    int count = GetUnitCount();
    if (count == 0) return nullptr;
    TUnit* leader = Units[0];
    for (int i = 0; i < count; ++i)
        if (Units[i]->Hero) leader = Units[i];
    if (!leader->IsDead()) return leader;
    for (int i = count - 1; i >= 0; --i)
        if (!Units[i]->IsDead()) return Units[i];
    return leader;
}

// A dead hero still counts.
bool TGroup::HasHero() const {
    for (int i = 0; i < GetUnitCount(); ++i)
        if (Units[i]->Hero) return true;
    return false;
}

// With mixed marks the unmarked units are the ones that move, as Split leaves the marked ones
// behind. If all or none are marked, the group moves as a whole and each unit counts.
bool TGroup::HasMovingHero() const {
    if (!HasMixedMarks()) return HasHero();
    for (int i = 0; i < GetUnitCount(); ++i)
        if (!SplitMarks[i] && Units[i]->Hero) return true;
    return false;
}

TUnit* TGroup::FindUnitByID(int32_t id) const {
    for (int i = 0; i < GetUnitCount(); ++i)
        if (Units[i]->ID == id) return Units[i];
    return nullptr;
}

// Null for an index beyond the player list or without a scenario, so callers have to test the
// result.
TPlayer* TGroup::GetPlayer() const {
    if (!Scenario || PlayerIndex >= Scenario->Players.Count()) return nullptr;
    return Scenario->Players[PlayerIndex];
}

void TGroup::SetOwner(int32_t playerIndex) {
    if (playerIndex == PlayerIndex) return;
    // Must come before PlayerIndex changes, because GetPlayer looks the player up through it.
    if (TPlayer* old = GetPlayer(); old && old->AI)
        for (int i = 0; i < GetUnitCount(); ++i) old->AI->RemoveUnit(Units[i], false);
    PlayerIndex = static_cast<uint8_t>(playerIndex);
    if (TPlayer* now = GetPlayer(); now && now->AI)
        for (int i = 0; i < GetUnitCount(); ++i) now->AI->AddUnit(Units[i]);
}

void TGroup::NewTurn() {
    for (int i = 0; i < GetUnitCount(); ++i) Units[i]->NewTurn();
}

void TGroup::AgeWounds() {
    for (int i = 0; i < GetUnitCount(); ++i) Units[i]->AgeWounds();
}

void TGroup::ChangeActionPoints(int32_t delta) {
    for (int i = 0; i < GetUnitCount(); ++i) Units[i]->ChangeActionPoints(delta);
}

// A single dead unit is enough to order the dying command, whereas IsDead asks for all of them. No
// unit is removed here.
bool TGroup::CheckDying() {
    for (int i = 0; i < GetUnitCount(); ++i)
        if (Units[i]->IsDead()) {
            Command = kGroupCommandDie;
            return true;
        }
    return false;
}

// ---- Queries ----

bool TGroup::IsDead() const {
    // A group without units counts as dead.
    for (int i = 0; i < GetUnitCount(); ++i)
        if (!Units[i]->IsDead()) return false;
    return true;
}

// A group moves at the pace of its slowest unit, and marked units stay behind and are left out.
// Points of 12, 7 and 9 with the 7 marked give 9. The result is -1 when no unmarked unit exists.
int32_t TGroup::GetActionPoints() const {
    int32_t points = -1;
    for (int i = 0; i < GetUnitCount(); ++i) {
        if (SplitMarks[i]) continue;
        int32_t value = Units[i]->Stats.ActionPoints.Value;
        if (points < 0 || value < points) points = value;
    }
    return points;
}

bool TGroup::CanAttack() const {
    for (int i = 0; i < GetUnitCount(); ++i)
        if (!Units[i]->IsDead() && Units[i]->CanAttack()) return true;
    return false;
}

// A single unit that may not enter keeps the whole group out.
bool TGroup::CanEnter(const TLocation* location) const {
    if (!location) return false;
    for (int i = 0; i < GetUnitCount(); ++i)
        if (!Units[i]->CanEnter(*location)) return false;
    return true;
}

bool TGroup::CanMoveOneStep() const {
    int32_t column = Column(), row = Row();
    if (!Scenario || !Scenario->IsOnMap(column, row)) return false;
    int32_t cheapest = INT32_MAX;
    for (int d = 0; d < kDirectionCount; ++d) {
        int32_t c = column + kDirColumnStep[d], r = row + kDirRowStep[d];
        if (!Scenario->IsOnMap(c, r)) continue;
        int32_t cost = Scenario->StepCostFor(column, row, c, r, GetPlayer());
        if (cost < cheapest) cheapest = cost;
    }
    // A cheapest cost still at INT32_MAX means that no neighbour on the map offered a usable step.
    // The points come from GetActionPoints, so marked units do not hold the group back.
    return cheapest != INT32_MAX && GetActionPoints() >= cheapest;
}

namespace {

template <typename Value>
int32_t Sum(const TGroup& group, Value value) {
    int32_t sum = 0;
    for (int i = 0; i < group.GetUnitCount(); ++i) sum += value(*group.Units[i]);
    return sum;
}

// The smallest (or largest) value; empty is INT32_MAX for the smallest, 0 for the largest.
template <typename Value>
int32_t Least(const TGroup& group, Value value) {
    int32_t least = INT32_MAX;
    for (int i = 0; i < group.GetUnitCount(); ++i) least = std::min<int32_t>(least, value(*group.Units[i]));
    return least;
}

// Starts from INT32_MIN so that negative values survive: -5 and -2 give -2. That is why the empty
// group needs its own answer above.
template <typename Value>
int32_t Most(const TGroup& group, Value value) {
    if (group.GetUnitCount() == 0) return 0;
    int32_t most = INT32_MIN;
    for (int i = 0; i < group.GetUnitCount(); ++i) most = std::max<int32_t>(most, value(*group.Units[i]));
    return most;
}

// Each own unit picks the enemy it would hurt most, without regard to the others' choices. If one
// does 3 or 5 to two enemies and another 4 or 2, the total is 5 + 4 = 9. It may exceed what the
// enemies have left, and a unit never adds less than 0.
template <typename Damage>
int32_t Estimate(const TGroup& own, const TGroup* other, bool readyOnly, Damage damage) {
    if (!other) return 0;
    int32_t total = 0;
    for (int i = 0; i < own.GetUnitCount(); ++i) {
        const TUnit& unit = *own.Units[i];
        if (readyOnly && !unit.CanAttack()) continue;
        int32_t best = 0;
        for (int k = 0; k < other->GetUnitCount(); ++k) best = std::max<int32_t>(best, damage(unit, *other->Units[k]));
        total += best;
    }
    return total;
}

}  // namespace

int32_t TGroup::GetTotalActionPoints() const {
    return Sum(*this, [](const TUnit& u) { return u.Stats.ActionPoints.Value; });
}
int32_t TGroup::GetMinHitPoints() const {
    return Least(*this, [](const TUnit& u) { return u.Stats.HitPoints.Value; });
}
int32_t TGroup::GetTotalHitPoints() const {
    return Sum(*this, [](const TUnit& u) { return u.Stats.HitPoints.Value; });
}
int32_t TGroup::GetTotalMaxHitPoints() const {
    return Sum(*this, [](const TUnit& u) { return u.Stats.GetMax(u.Stats.HitPoints); });
}
// Picks the unit with the fewest hit points now and returns that unit's maximum, not the smallest
// maximum. With 8 of 30 and 10 of 12 the answer is 30. On a tie the lower slot wins.
int32_t TGroup::GetWeakestUnitMaxHitPoints() const {
    const TUnit* weakest = nullptr;
    for (int i = 0; i < GetUnitCount(); ++i)
        if (!weakest || Units[i]->Stats.HitPoints.Value < weakest->Stats.HitPoints.Value) weakest = Units[i];
    return weakest ? weakest->Stats.GetMax(weakest->Stats.HitPoints) : 0;
}
int32_t TGroup::GetMinMorale() const {
    return Least(*this, [](const TUnit& u) { return u.Stats.Morale; });
}
int32_t TGroup::GetMaxMorale() const {
    return Most(*this, [](const TUnit& u) { return u.Stats.Morale; });
}
int32_t TGroup::GetTotalMana() const {
    return Sum(*this, [](const TUnit& u) { return u.Stats.Mana.Value; });
}
int32_t TGroup::GetMaxLevel() const {
    return Most(*this, [](const TUnit& u) { return u.Stats.Level; });
}
int32_t TGroup::GetTotalAttack() const {
    return Sum(*this, [](const TUnit& u) { return u.Stats.Attack.Value; });
}
int32_t TGroup::GetTotalDefence() const {
    return Sum(*this, [](const TUnit& u) { return u.Stats.Defence.Value; });
}
// Feeds TFog::ComputeGroupSight; one sharp-eyed unit sees for the whole group.
int32_t TGroup::GetMaxSight() const {
    return Most(*this, [](const TUnit& u) { return u.Stats.Sight.Value; });
}
// A spell known to two units counts twice.
int32_t TGroup::CountUsableSpells() const {
    return Sum(*this, [](const TUnit& u) { return u.GetKnownSpellCount(); });
}
int32_t TGroup::EstimateAttackDamage(const TGroup* other) const {
    return Estimate(*this, other, false, [](const TUnit& a, const TUnit& b) { return a.ExpectedAttackDamage(b); });
}
// Leaves out units whose CanAttack fails at the moment, while EstimateAttackDamage counts them
// all.
int32_t TGroup::EstimateReadyAttackDamage(const TGroup* other) const {
    return Estimate(*this, other, true, [](const TUnit& a, const TUnit& b) { return a.ExpectedAttackDamage(b); });
}
// Own units strike back here: this is the damage the group would do to other when attacked, not
// what it would suffer.
int32_t TGroup::EstimateCounterDamage(const TGroup* other) const {
    return Estimate(*this, other, false,
                    [](const TUnit& a, const TUnit& b) { return a.ExpectedCounterAttackDamage(b); });
}
int32_t TGroup::EstimateReadyCounterDamage(const TGroup* other) const {
    return Estimate(*this, other, true,
                    [](const TUnit& a, const TUnit& b) { return a.ExpectedCounterAttackDamage(b); });
}

bool TGroup::HasConversation(int32_t playerIndex, int32_t triggerType) const {
    constexpr int32_t kActiveOnly = 1;
    for (int i = 0; i < GetUnitCount(); ++i)
        if (Scenario->FindConversation(playerIndex, triggerType, Units[i]->ID, kActiveOnly)) return true;
    return false;
}

// True only when this very group is the one standing in the city its owner has selected; a missing
// player or city gives false.
bool TGroup::IsInSelectedCity() const {
    TPlayer* player = GetPlayer();
    TCity* city = player ? player->GetSelectedCity() : nullptr;
    return city && city->StandingGroup.get() == this && GetUnitCount() > 0;
}

// Each living unit needs the full cost for itself, and the dead do not hold the others back. The
// points are only compared here, not spent.
bool TGroup::CanLeaveFight() const {
    int32_t cost = RuleConstant(Data2::rcLeaveFightCost);
    for (int i = 0; i < GetUnitCount(); ++i)
        if (!Units[i]->IsDead() && Units[i]->Stats.ActionPoints.Value < cost) return false;
    return true;
}

// Returns 0 when joining is possible, 1 for too many units and 2 for two heroes. Size is tested
// first, so 1 hides a clash of heroes. With mixed marks only the unmarked units are counted, as
// only they would come along.
int32_t TGroup::CanJoin(const TGroup* other) const {
    int moving = GetUnitCount();
    if (HasMixedMarks()) {
        moving = 0;
        for (int i = 0; i < GetUnitCount(); ++i)
            if (!SplitMarks[i]) ++moving;
    }
    if (moving + other->GetUnitCount() > kGroupSlots) return 1;
    if (HasMovingHero() && other->HasHero()) return 2;
    return 0;
}

// Uses the same codes as CanJoin.
int32_t TGroup::CanAddUnit(const TUnit* unit) const {
    if (GetUnitCount() >= kGroupSlots) return 1;
    if (HasHero() && unit->Hero) return 2;
    return 0;
}

// Tells whether a split is wanted: with all units marked, or none, there is nothing to divide.
bool TGroup::HasMixedMarks() const {
    bool marked = false, unmarked = false;
    for (int i = 0; i < GetUnitCount(); ++i) (SplitMarks[i] ? marked : unmarked) = true;
    return marked && unmarked;
}

// ---- Events and notifications ----

void TGroup::NotifySeen() {
    int32_t column = Column(), row = Row();
    for (int p = 0; p < Scenario->Players.Count(); ++p) {
        if (p == PlayerIndex) continue;
        TPlayer* player = Scenario->Players[p];
        // The 2 is kFogVisible: a cell merely explored does not report the group. The answer is as
        // fresh as that player's last fog computation.
        if (!Scenario->IsOnMap(column, row) || player->Fog->GetCell(column, row, 0) != 2) continue;
        for (int i = 0; i < GetUnitCount(); ++i)
            player->AddNotification(new TNotification{nkUnitSeen, static_cast<int16_t>(column),
                                                      static_cast<int16_t>(row), Units[i]->ID, 0});
    }
}

// Unlike NotifySeen this does not ask the fog, so all other players are told, with one
// notification for each unit.
void TGroup::NotifyEnterCity(const TCity* city) {
    int32_t column = Column(), row = Row();
    for (int p = 0; p < Scenario->Players.Count(); ++p) {
        if (p == PlayerIndex) continue;
        for (int i = 0; i < GetUnitCount(); ++i)
            Scenario->Players[p]->AddNotification(new TNotification{nkUnitEnteredCity, static_cast<int16_t>(column),
                                                                    static_cast<int16_t>(row), Units[i]->ID,
                                                                    city ? city->ID : 0});
    }
}

// The leader's conversations are triggered first, then those of the others in slot order, with the
// leader skipped so that it does not trigger twice.
void TGroup::FireUnitEvents(int32_t playerIndex, int32_t triggerType) {
    TUnit* leader = GetLeader();
    if (!leader) return;
    Scenario->TriggerConversations(playerIndex, triggerType, leader->ID);
    for (int i = 0; i < GetUnitCount(); ++i)
        if (Units[i] != leader) Scenario->TriggerConversations(playerIndex, triggerType, Units[i]->ID);
}

bool TGroup::FireAreaEvents(int32_t triggerType) {
    bool queued = false;
    for (TArea* area : Scenario->Areas)
        if (area->ContainsCell(Column(), Row()))
            queued = Scenario->TriggerConversations(PlayerIndex, triggerType, area->ID) || queued;
    return queued;
}

void TGroup::UpdatePlayerFog() { Scenario->UpdatePlayerFogAt(PlayerIndex); }

// ---- Camp and occupancy ----

void TGroup::StampOccupancy() {
    int32_t column = Column(), row = Row();
    // A camp, standing or being unfolded, covers the 3 by 3 cells around the group; a packed or
    // folding group covers one. The stamp overwrites and clears nothing, so cells held before a
    // change of state need Scenario->RebuildOccupancy.
    int radius = DeploymentState == kDeploymentUnfolding || DeploymentState == kDeploymentCamp ? 1 : 0;
    for (int32_t r = row - radius; r <= row + radius; ++r)
        for (int32_t c = column - radius; c <= column + radius; ++c)
            if (Scenario->IsOnMap(c, r)) Scenario->Occupancy[Scenario->CellIndex(c, r)] = this;
}

bool TGroup::IsCellTaken(int32_t column, int32_t row) const {
    return Scenario->FindGroupAt(column, row, DeploymentState == kDeploymentPacked ? this : nullptr) != nullptr;
}

bool TGroup::IsCellOccupied(int32_t column, int32_t row) const {
    if (!Scenario->IsOnMap(column, row)) return false;
    const TGroup* holder = Scenario->Occupancy[Scenario->CellIndex(column, row)];
    // A packed group does not stand in its own way. In any other state its own cells count as
    // occupied too.
    return holder && !(holder == this && DeploymentState == kDeploymentPacked);
}

// Friendly groups may be walked through. Without a player there is no relation to ask about, so
// only empty cells pass.
bool TGroup::IsCellPassable(int32_t column, int32_t row) const {
    if (!Scenario->IsOnMap(column, row)) return false;
    const TGroup* holder = Scenario->Occupancy[Scenario->CellIndex(column, row)];
    if (!holder) return true;
    const TPlayer* player = GetPlayer();
    return player && IsFriendly(player->GetRelationToGroup(holder));
}

namespace {

// CanClimb is asked before SavedCosts is indexed; the callers hand over neighbours without testing
// the map's bounds themselves.
bool IsCampNeighbourFree(const TScenario& scenario, int32_t fromColumn, int32_t fromRow, int32_t column, int32_t row) {
    return scenario.CanClimb(fromColumn, fromRow, column, row) &&
           scenario.SavedCosts[scenario.CellIndex(column, row)] <= kCampMaxCost &&
           !scenario.FindGroupAt(column, row, nullptr);
}

}  // namespace

// All eight neighbours must be usable, since the camp will cover them. The group's own cell is not
// tested.
bool TGroup::CanUnfold() const {
    int32_t column = Column(), row = Row();
    for (int d = 0; d < kDirectionCount; ++d)
        if (!IsCampNeighbourFree(*Scenario, column, row, column + kDirColumnStep[d], row + kDirRowStep[d]))
            return false;
    return true;
}

// Answers for a place the group has not reached yet, so the cell itself is tested along with its
// neighbours.
bool TGroup::CanUnfoldAt(int32_t column, int32_t row) const {
    if (column == Column() && row == Row()) return CanUnfold();
    if (!Scenario->IsOnMap(column, row)) return false;
    int index = Scenario->CellIndex(column, row);
    if (Scenario->SavedCosts[index] > kCampMaxCost || Scenario->Occupancy[index]) return false;
    for (int d = 0; d < kDirectionCount; ++d) {
        int32_t c = column + kDirColumnStep[d], r = row + kDirRowStep[d];
        // The group will have left this cell by then, so its own presence there must not count
        // against the camp.
        if (c == Column() && r == Row()) continue;
        if (!IsCampNeighbourFree(*Scenario, column, row, c, r)) return false;
    }
    return true;
}

// The marked units stay on the spot in a new group, which inherits the deployment state and camp
// look. This object keeps the unmarked units and becomes packed, so an order already given to it
// applies to those that move.
void TGroup::Split() {
    if (!HasMixedMarks()) return;
    auto* camp = new TGroup(Scenario);
    camp->X = X;
    camp->Y = Y;
    camp->PlayerIndex = PlayerIndex;
    camp->Facing = Facing;
    camp->CampVariant = CampVariant;
    camp->DeploymentState = DeploymentState;
    camp->Frame = Frame;
    try {
        // Done before any unit changes hands, so a failure leaves this group whole.
        Scenario->AddObject(camp);
    } catch (...) {
        int at = Scenario->Objects.IndexOf(camp);
        // Takes the new group back out of the list if it got that far, or the list would keep a
        // pointer to freed memory.
        if (at >= 0) Scenario->Objects.Extract(at);
        delete camp;
        throw Platform::Exception("TGroup::Split - Unknown error!");
    }
    DeploymentState = kDeploymentPacked;
    CampVariant = Base::NextRandom(Base::GameRandom) % 4;
    int count = GetUnitCount(), moved = 0;
    for (int i = 0; i < count; ++i)
        if (SplitMarks[i]) {
            camp->Units[moved++] = Units[i];
            Units[i]->Owner = camp;
        }
    // Runs from the back because the marks are not shifted along: closing a higher gap leaves the
    // lower slots at their index. With b and d marked in a, b, c, d, the slots become a, b, c and
    // then a, c.
    for (int i = count - 1; i >= 0; --i)
        if (SplitMarks[i]) {
            for (int k = i; k < kGroupSlots - 1; ++k) Units[k] = Units[k + 1];
            Units[kGroupSlots - 1] = nullptr;
        }
    for (int i = 0; i < kGroupSlots; ++i) SplitMarks[i] = 0;
    HeroesFirst();
    camp->HeroesFirst();
    ForceRedraw = camp->ForceRedraw = 1;
    // Needs both groups in their final state, as they share a cell and differ in how many cells
    // they cover.
    Scenario->RebuildOccupancy();
    UpdatePlayerFog();
}

// This object survives and takes on the other's facing, deployment and camp; other is deleted, so
// the caller must not use it afterwards. Too many units make it return without a word. Only the
// size is checked here, while the rule on heroes is answered by CanJoin.
void TGroup::Join(TGroup* other) {
    if (!other || other == this) return;
    int own = GetUnitCount(), theirs = other->GetUnitCount();
    if (own + theirs > kGroupSlots) return;
    Facing = other->Facing;
    // Own units are set aside so that those of other can take the front slots.
    TUnit* mine[kGroupSlots] = {};
    for (int i = 0; i < kGroupSlots; ++i) {
        mine[i] = Units[i];
        Units[i] = nullptr;
        SplitMarks[i] = 0;
    }
    int n = 0;
    for (int i = 0; i < theirs; ++i) {
        Units[n] = other->Units[i];
        Units[n++]->Owner = this;
        // Emptied so that other no longer points to units owned here when it is deleted below.
        other->Units[i] = nullptr;
        other->SplitMarks[i] = 0;
    }
    for (int i = 0; i < own; ++i) Units[n++] = mine[i];
    // Has to be read before DeleteObject ends the life of other.
    DeploymentState = other->DeploymentState;
    CampVariant = other->CampVariant;
    Frame = other->Frame;
    Scenario->DeleteObject(other, false);
    // Own units were put behind, so an own hero must come forward again: joining H, c to a, b
    // gives a, b, H, c and then H, a, b, c.
    HeroesFirst();
    ForceRedraw = 1;
    UpdatePlayerFog();
}

}  // namespace GameData
