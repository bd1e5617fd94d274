// What a player sees of the map objects, what the map view draws for it, and the discovery pass
// that marks what came into view.
#include "world/city.h"
#include "world/decoration.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/location.h"
#include "world/player.h"
#include "world/scenario.h"

namespace GameData {

namespace {

// Conversation triggers of the discovery pass.
constexpr int32_t kTriggerUnitDiscovered = 1;
constexpr int32_t kTriggerLocationDiscovered = 3;
constexpr int32_t kTriggerAreaSeen = 5;

// A walking group this close to an unfolded camp is hidden by it (squared pixels).
constexpr int32_t kCampHideDistanceSquared = 1600;

bool IsCorpse(const TMapObject* object) {
    return object->Kind == kMapObjectCorpse || object->Kind == kMapObjectNaturalCorpse;
}

bool IsLocation(const TMapObject* object) {
    return object->Kind == kMapObjectCity || object->Kind == kMapObjectBuilding;
}

bool OnMap(const TScenario* scenario, const TMapObject* object) {
    // A negative position is off the map whatever cell it would convert to.
    return object->X >= 0 && object->Y >= 0 && scenario->IsOnMap(object->Column(), object->Row());
}

// An area without cells gives false for every state.
bool AnyCell(const TFog& fog, const TArea& area, uint8_t state) {
    for (const TField& f : area.Cells)
        if (fog.GetCell(f.Column, f.Row, kFogUnexplored) == state) return true;
    return false;
}

// A group that is neither idle nor turning in place, or about to walk, near an unfolded camp.
bool IsHiddenByCamp(const TScenario* scenario, const TGroup* group) {
    bool moving = (group->State != kGroupIdle && group->State != kGroupTurning &&
                   group->State != kGroupTurningInPlace) ||
                  group->Command == kGroupCommandWalk;
    if (!moving) return false;
    for (const TMapObject* object : scenario->Objects) {
        if (object->Kind != kMapObjectGroup) continue;
        const auto* camp = static_cast<const TGroup*>(object);
        if (camp->DeploymentState != kDeploymentCamp) continue;
        int32_t dx = int32_t(camp->X) - group->X, dy = int32_t(camp->Y) - group->Y;
        // Squares are compared, so no root is needed, and the limit itself does not hide: offsets
        // 24 and 31 give 1537 and hide the group, 24 and 32 give exactly 1600 and do not.
        if (dx * dx + dy * dy < kCampHideDistanceSquared) return true;
    }
    return false;
}

}  // namespace

bool TPlayer::CanSee(const TMapObject* object) const {
    // A player without fog sees everything, and a null object counts as seen; IsObjectDrawn
    // refuses null before it asks here.
    if (!Fog || !object) return true;
    if (object->Kind == kMapObjectGroup) {
        const auto* group = static_cast<const TGroup*>(object);
        // Tested before the relation, so a group off the map is not seen even by its own player.
        if (!OnMap(Scenario, group)) return false;
        if (GetRelationToGroup(group) == kRelationSelf) return true;
        // During its own turn the viewing player sees only what its discovery pass marked.
        if (Scenario->ViewingPlayer == this && Scenario->GetCurrentPlayer() == this) return group->SeenMark != 0;
        return Fog->GetCell(group->Column(), group->Row(), kFogUnexplored) == kFogVisible;
    }
    // The mark set by UpdateDiscoveries decides, not the present fog, so a marked corpse stays
    // seen after its cell drops out of view.
    if (IsCorpse(object)) return OnMap(Scenario, object) && static_cast<const TCorpse*>(object)->SeenMark != 0;
    if (IsLocation(object)) return Fog->IsAreaExplored(static_cast<const TLocation*>(object)->SightArea());
    return Fog->GetCell(object->Column(), object->Row(), kFogUnexplored) == kFogVisible;
}

// Narrower than CanSee for groups, since a nearby camp can hide one that is seen, and wider for
// the kinds not named here, which are drawn whatever the fog says.
bool TPlayer::IsObjectDrawn(const TMapObject* object) const {
    if (!object) return false;
    if (object->Kind == kMapObjectGroup)
        return CanSee(object) && !IsHiddenByCamp(Scenario, static_cast<const TGroup*>(object));
    if (IsCorpse(object) || IsLocation(object)) return CanSee(object);
    return true;
}

// Marks, reveals and triggers happen on every call; report only adds the discovery flags and the
// notifications. BeginTurn passes false after clearing the group marks, so groups already in view
// are marked again without being announced. Fog must exist here, unlike in CanSee.
void TPlayer::UpdateDiscoveries(bool report) {
    const int32_t self = Index();
    for (TMapObject* object : Scenario->Objects) {
        if (!IsLocation(object)) continue;
        const TArea& area = static_cast<TLocation*>(object)->SightArea();
        // A location is new while part of its area is in view and part still unexplored. Revealing
        // the area as explored ends that state, so the next pass does not discover it again.
        if (AnyCell(*Fog, area, kFogVisible) && AnyCell(*Fog, area, kFogUnexplored)) {
            Fog->RevealArea(area, kFogExplored);
            Scenario->TriggerConversations(self, kTriggerLocationDiscovered, object->ID);
            if (report) {
                Discovery = 1;
                // The two flags exclude each other and the last discovery of the pass wins. Groups
                // are handled after locations, so a pass that finds both ends with UnitDiscovered
                // set.
                LocationDiscovered = 1;
                UnitDiscovered = 0;
            }
        }
    }
    // Nothing is marked for an area, so the trigger is raised again on every pass that has one of
    // its cells in view.
    for (TArea* area : Scenario->Areas)
        if (AnyCell(*Fog, *area, kFogVisible)) Scenario->TriggerConversations(self, kTriggerAreaSeen, area->ID);

    for (TMapObject* object : Scenario->Objects) {
        bool visible = Fog->GetCell(object->Column(), object->Row(), kFogUnexplored) == kFogVisible;
        if (IsCorpse(object)) {
            if (visible) {
                static_cast<TCorpse*>(object)->SeenMark = 1;
                object->ForceRedraw = 1;
            }
            continue;
        }
        if (object->Kind != kMapObjectGroup) continue;
        auto* group = static_cast<TGroup*>(object);
        // Own groups never get a mark here; CanSee answers for them by relation before it looks at
        // the mark.
        if (GetRelationToGroup(group) == kRelationSelf || !OnMap(Scenario, group) || !visible || group->SeenMark)
            continue;
        // The mark belongs to the group, not to a player, and makes later passes skip it until
        // BeginTurn clears it. CanSee reads it only for the viewing player during that player's
        // own turn.
        group->SeenMark = 1;
        group->ForceRedraw = 1;
        Scenario->RebuildOccupancy();
        group->FireUnitEvents(self, kTriggerUnitDiscovered);
        if (!report) continue;
        Discovery = 1;
        UnitDiscovered = 1;
        LocationDiscovered = 0;
        for (int i = 0; i < Scenario->Players.Count(); ++i) {
            TPlayer* receiver = Scenario->Players[i];
            // The finder and the players it counts as friends are told.
            if (receiver != this && GetRelation(receiver) != kRelationFriend) continue;
            // Each receiver gets its own heap note for each unit, because its queue owns what it
            // is given: a group of two units found by a player with one friend makes four notes.
            // Empty slots are skipped.
            for (TUnit* unit : group->Units)
                if (unit)
                    receiver->AddNotification(new TNotification{nkUnitDiscovered, int16_t(group->Column()),
                                                                int16_t(group->Row()), unit->ID, 0});
        }
    }
}

}  // namespace GameData
