// TGroup: a party of at most three units on the map, owned by one player, with a facing, an
// animation, a per-tick movement state machine, its orders and a camp it can unfold and fold.
// The units belong to the scenario's unit list; a group only refers to them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/area.h"
#include "world/map_object.h"
#include "world/wound.h"

namespace Gfx {
class TFont;
}
namespace DXApp {
class TActionThread;
}

namespace GameData {

class TUnit;
class TPlayer;
class TLocation;
class TCity;
class TSpell;
struct TSpellPrototype;

// Commands waiting for the state machine.
constexpr uint8_t kGroupCommandNone = 0;
constexpr uint8_t kGroupCommandStop = 1;
constexpr uint8_t kGroupCommandFace = 2;
constexpr uint8_t kGroupCommandWalk = 3;
constexpr uint8_t kGroupCommandCast = 4;
constexpr uint8_t kGroupCommandDie = 5;
constexpr uint8_t kGroupCommandIdleTurn = 6;

// States of the state machine.
constexpr uint8_t kGroupIdle = 0;
constexpr uint8_t kGroupTurning = 1;
constexpr uint8_t kGroupTurningFirstStep = 2;
constexpr uint8_t kGroupTurningNextStep = 3;
constexpr uint8_t kGroupWalking = 4;
constexpr uint8_t kGroupTurningToSpell = 5;
constexpr uint8_t kGroupCasting = 6;
constexpr uint8_t kGroupDying = 7;
constexpr uint8_t kGroupTurningInPlace = 8;

// Arrival modes and engagements.
constexpr uint8_t kArrivalNone = 0;
constexpr uint8_t kArrivalAttack = 1;
constexpr uint8_t kArrivalMeet = 2;  // a group: meet it; a location: enter it

class TGroup : public TMapObject {
public:
    explicit TGroup(TScenario* scenario);
    ~TGroup() override;

    uint8_t Facing = 0;
    uint8_t PlayerIndex = kNoPlayer;
    TUnit* Units[kGroupSlots] = {};
    uint8_t SplitMarks[kGroupSlots] = {};
    int32_t TickCounter = 0;
    int16_t TicksPerStep = 1;
    int16_t PixelsPerStep = 4;
    uint8_t Frame = 0;
    uint8_t Command = kGroupCommandNone;
    uint8_t State = kGroupIdle;
    uint8_t TargetFacing = 0;
    uint8_t WantedFacing = 0;
    TField WalkStart{};
    TField StepOrigin{};
    TField StepTarget{};
    TField TargetCell{};
    int16_t PathIndex = 0;
    TGroup* TargetGroup = nullptr;
    TLocation* TargetLocation = nullptr;
    uint8_t JoinFlag = 0;
    uint8_t ArrivalMode = kArrivalNone;
    uint8_t Engagement = 0;
    uint8_t EngagedBy = 0;
    uint8_t InFight = 0;
    int32_t PointsToKeep = 0;
    int32_t DeploymentState = kDeploymentPacked;
    int32_t CampVariant = 0;
    TSpell* Spell = nullptr;  // owned until handed to the scenario
    DXApp::TActionThread* PreparationThread = nullptr;  // owned
    const TSpellPrototype* SpellPrototype = nullptr;
    int32_t SpellVolume = 0;
    int32_t SpellStartX = 0, SpellStartY = 0;
    int32_t SpellTargetX = 0, SpellTargetY = 0;
    int32_t SpellCasterID = 0;
    uint8_t SeenMark = 0;
    uint8_t StopPending = 0;
    uint8_t StopCellSet = 0;
    uint8_t PendingDiscovery = 0;
    uint8_t PendingEvent = 0;
    TField StopCell{};
    uint8_t StepPaid = 0;
    // What DisplayName was last built from (Tick asks on every tick): the viewer's relation and
    // each unit's name and level. The name is built anew only when one of them changes.
    struct TDisplayNameSource {
        bool Built = false;
        int32_t Relation = 0;
        std::vector<std::pair<std::string, int32_t>> Units;
    };
    TDisplayNameSource DisplayNameSource;

    // Record and slots (group.cpp; drawing slots in group_drawing.cpp, Tick in group_movement.cpp).
    void Assign(const Data::TDataObject& source) override;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    Gfx::TSprite* GetSprite() const override;
    int32_t GetFrame() const override;
    void ApplyToMap() override;
    void Tick() override;
    Platform::TRect GetBounds() const override;
    Platform::TRect GetSelectionBounds() const override;
    void DrawMarkerOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const Platform::TRect& clip,
                            int32_t viewTop) override;
    void DrawMarkerOnSurface(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip,
                             int32_t viewTop) override;
    void DrawOverlayOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const Platform::TRect& clip,
                             int32_t viewTop) override;
    void DrawOverlayOnSurface(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip,
                              int32_t viewTop) override;
    void Deselect() override;

    // Units (group.cpp).
    void AddUnit(TUnit* unit, bool registerUnit, bool newID, bool notify);
    void RemoveUnit(int slot, bool removeFromScenario, bool notify);
    void RemoveUnitByPointer(TUnit* unit, bool removeFromScenario, bool notify);
    void RemoveAllUnits(bool notify);
    void HeroesFirst();
    void UpdateCampVariant();
    TUnit* GetLeader() const;
    bool HasHero() const;
    bool HasMovingHero() const;
    TUnit* FindUnitByID(int32_t id) const;
    TPlayer* GetPlayer() const;
    void SetOwner(int32_t playerIndex);
    void NewTurn();
    void AgeWounds();
    void ChangeActionPoints(int32_t delta);
    bool CheckDying();

    // Queries (group.cpp). The units fill the first slots.
    int GetUnitCount() const {
        int count = 0;
        while (count < kGroupSlots && Units[count]) ++count;
        return count;
    }
    bool IsDead() const;
    int32_t GetActionPoints() const;
    bool CanAttack() const;
    bool CanEnter(const TLocation* location) const;
    bool CanMoveOneStep() const;
    int32_t GetTotalActionPoints() const;
    int32_t GetMinHitPoints() const;
    int32_t GetTotalHitPoints() const;
    int32_t GetTotalMaxHitPoints() const;
    int32_t GetWeakestUnitMaxHitPoints() const;
    int32_t GetMinMorale() const;
    int32_t GetMaxMorale() const;
    int32_t GetTotalMana() const;
    int32_t GetMaxLevel() const;
    int32_t GetTotalAttack() const;
    int32_t GetTotalDefence() const;
    int32_t GetMaxSight() const;
    int32_t CountUsableSpells() const;
    int32_t EstimateAttackDamage(const TGroup* other) const;
    int32_t EstimateReadyAttackDamage(const TGroup* other) const;
    int32_t EstimateCounterDamage(const TGroup* other) const;
    int32_t EstimateReadyCounterDamage(const TGroup* other) const;
    bool HasConversation(int32_t playerIndex, int32_t triggerType) const;
    bool IsInSelectedCity() const;
    bool CanLeaveFight() const;
    int32_t CanJoin(const TGroup* other) const;
    int32_t CanAddUnit(const TUnit* unit) const;
    bool HasMixedMarks() const;

    // Events and notifications (group.cpp).
    void NotifySeen();
    void NotifyEnterCity(const TCity* city);
    void FireUnitEvents(int32_t playerIndex, int32_t triggerType);
    bool FireAreaEvents(int32_t triggerType);
    void UpdatePlayerFog();
    void SignalWalkEvent();

    // Camp and occupancy (group.cpp).
    void StampOccupancy();
    bool IsCellTaken(int32_t column, int32_t row) const;
    bool IsCellOccupied(int32_t column, int32_t row) const;
    bool IsCellPassable(int32_t column, int32_t row) const;
    bool CanUnfold() const;
    bool CanUnfoldAt(int32_t column, int32_t row) const;
    void Split();
    void Join(TGroup* other);

    // Movement (group_movement.cpp).
    void RandomizeFrame();
    void IdleTurn();
    void SetIdle();
    void EndCasting();
    void ComputeStepSpeed();
    void FaceDirection(int32_t facing);
    void FaceCell(int32_t column, int32_t row);
    void LoadWalkSprites();
    void LoadCastSprites();

    // Orders (group_orders.cpp).
    void MoveTo(int32_t column, int32_t row, bool refresh, int32_t pointsToKeep);
    void MoveToJoin(TGroup* group, int32_t pointsToKeep, bool refresh);
    void MoveToGroup(TGroup* group, int32_t mode, bool refresh, int32_t pointsToKeep);
    void MoveToLocation(TLocation* location, int32_t pointsToKeep, bool refresh);
    void MoveAlongPath(int32_t column, int32_t row, int32_t pointsToKeep);
    bool LeaveCity(int32_t column, int32_t row, TGroup* joinGroup);
    void CastSpell(int32_t casterID, int32_t spellID, int32_t column, int32_t row);
    void Unfold();
    void Fold();
    void Stop();
    void Attack(TGroup* group);
    void Meet(TGroup* group);
    void Enter(TLocation* location);
    void AttackCity(TLocation* location);
    void PayEnterCost(const TLocation* location);
    void PayLeaveFightCost();

    // Drawing helpers (group_drawing.cpp).
    Gfx::TSprite* GetMarkerSprite() const;
    // The floating numbers over the group, oldest first: the wounds of its units of one age summed.
    std::vector<TWoundInfo> GetDamageNumbers() const;
    void DrawDamageNumbers(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip,
                           int32_t viewTop) const;
};

// Draws a text centred on centreX from y (also used by the panels and screens).
void DrawTextCentered(Gfx::TFont* font, Platform::Surface* surface, int32_t centreX, const Platform::TRect* clip,
                      uint32_t color, const std::string& text, int32_t y);

}  // namespace GameData
