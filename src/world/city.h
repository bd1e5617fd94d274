// TCity: a location that a player owns and where units live: the garrison, up to three defenders
// in each defender row, the units offered for hire and six merchants. A group that walks in gives
// its units to the city's standing group, and captures the city when it is hostile.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/containers.h"
#include "world/location.h"
#include "world/merchant.h"
#include "world/unit.h"

namespace GameData {

class TGroup;
class TUnit;
class TPlayer;
struct TSpellPrototype;
struct TSkillPrototype;

// A decoration drawn in the owner's colour at an absolute map pixel.
struct TFlagInfo {
    int32_t Type;
    int32_t X;
    int32_t Y;
};

// The strength by which TCity::SortUnits orders the units inside (ascending).
int32_t CityStrengthScore(const TUnit* unit);

// Lists of TCity::MoveUnit.
constexpr int32_t kCityListStandingGroup = 0;
constexpr int32_t kCityListDefenders = 1;
constexpr int32_t kCityListInside = 2;
constexpr int32_t kCityListForHire = 3;

// Modes of TCity::SetOwner: every unit to the new owner (a script's gift), a capture, and a change
// of hands in which the units keep their side.
constexpr int32_t kCityOwnerGiveArmy = 1;
constexpr int32_t kCityOwnerCapture = 2;
constexpr int32_t kCityOwnerKeepSides = 3;

// Deal kinds of a paMerchantDeal.
constexpr int32_t kDealHire = 0;
constexpr int32_t kDealMana = 1;
constexpr int32_t kDealSpell = 2;
constexpr int32_t kDealSkill = 3;
constexpr int32_t kDealHealing = 4;
constexpr int32_t kDealAbility = 5;
constexpr int32_t kDealDrink = 6;
constexpr int kDealKinds = 7;

// Why TCity::CheckMerchantDeal refuses a deal, as the city screen tests it: the first that fails.
constexpr int32_t drAllowed = 0;
constexpr int32_t drInvalid = 1;         // not a deal of this city's screen at all
constexpr int32_t drNotOffered = 2;      // the merchant does not sell it (or not to this unit)
constexpr int32_t drNotNeeded = 3;       // mana or hit points are full
constexpr int32_t drKnown = 4;           // the unit has it already
constexpr int32_t drNotLearnable = 5;
constexpr int32_t drLevelTooLow = 6;
constexpr int32_t drNoGold = 7;
constexpr int32_t drNoActionPoints = 8;

class TCity : public TLocation {
public:
    explicit TCity(TScenario* scenario);
    ~TCity() override;

    int32_t ScreenPicture = 0;
    int32_t ValueB = 0;
    uint8_t Owner = kNoPlayer;
    std::unique_ptr<TGroup> FightGroup;
    std::unique_ptr<TGroup> StandingGroup;
    Data::TDynamicArray<TUnit*> DefenderSlots;  // rows x 3, null = empty
    Data::TObjectList<TUnit> UnitsInside{false};
    Data::TObjectList<TUnit> UnitsForHire{false};
    int32_t DefenderRows = 1;
    int32_t ValueC = 0;
    int32_t MusicID = 0;
    int32_t ValueD = 0;
    int32_t ValueE = 0;
    std::unique_ptr<TArea> ExtraArea;  // its fight background is the city's own
    Data::TDynamicArray<TFlagInfo> Flags;
    int32_t NoScreen = 0;
    std::unique_ptr<TMerchant> Merchants[kCityMerchants];

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    Gfx::TSprite* GetSprite() const override;
    void Tick() override;
    Platform::TRect GetBounds() const override;
    bool HitTest(int32_t x, int32_t y) const override;
    void DrawOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const Platform::TRect& clip,
                      int32_t viewTop) override;
    void DrawOnSurface(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip,
                       int32_t viewTop) override;
    void DrawOverlayOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const Platform::TRect& clip,
                             int32_t viewTop) override;
    void DrawOverlayOnSurface(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip,
                              int32_t viewTop) override;
    void Deselect() override;

    // Lists.
    void AddUnit(TUnit* unit, bool registerUnit, bool newID, bool notify);
    void AddUnitForHire(TUnit* unit, bool registerUnit, bool newID, bool notify);
    void RemoveUnitInsideAt(int index, bool registerUnit, bool notify);
    void RemoveUnitInside(TUnit* unit, bool registerUnit, bool notify);
    void RemoveUnitForHireAt(int index, bool registerUnit, bool notify);
    void RemoveUnitForHire(TUnit* unit, bool registerUnit, bool notify);
    void SetDefenderSlot(int slot, TUnit* unit, bool registerUnit, bool newID, bool notify);
    void ClearDefenderSlot(int slot, bool registerUnit, bool notify);
    void AddDefender(int row, TUnit* unit, bool registerUnit, bool newID, bool notify);
    void RemoveDefenderAt(int slot, bool registerUnit, bool notify);
    void RemoveDefender(TUnit* unit, bool registerUnit, bool notify);
    void RemoveUnit(TUnit* unit, bool registerUnit, bool notify);
    void RemoveAllUnits(bool notify);
    void SetDefenderRowCount(int32_t rows);

    // Queries.
    TPlayer* GetOwner() const;
    TPlayer* GetUnitOwner(const TUnit* unit) const;
    int GetRowUnitCount(int row) const;
    bool RowHasHero(int row) const;
    int GetDefenderRow(const TUnit* unit) const;
    bool HasDefenders() const;
    bool IsDefender(const TUnit* unit) const;
    bool IsUnitInside(const TUnit* unit) const;
    bool IsUnitForHire(const TUnit* unit) const;
    int32_t CanAddDefender(int row, const TUnit* unit) const;
    TField FindNearestExitCell(int32_t column, int32_t row) const;
    void SortUnits();

    // Ownership, entering and leaving.
    void SetOwner(int32_t owner, int32_t mode);
    void ExpelHostileUnits();
    void GroupEnters(TGroup* group);
    void GroupLeaves();
    void DisbandGroup();
    // A move of the city screen or a computer player (lists kCityList*; row -1: the first row
    // with room). It is checked first, the same way on every machine: a move that the screen
    // would not allow the current player changes nothing and answers false.
    bool CanMoveUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow) const;
    bool MoveUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow);
    void PostMoveUnit(int32_t sourceList, int32_t unitID, int32_t targetList, int32_t targetRow);
    void FillFightGroup(int row);
    void ReturnFightGroup();
    void NewTurn();
    Platform::TRect GetFlagRect(int index) const;

    // Merchant deals (merchant_deals.cpp). The operations below take the buyer's player index and
    // charge as the price tables say; they check nothing, so a posted deal goes through
    // MerchantDeal, which refuses what the city screen would refuse (and changes nothing then).
    void PostSelectMerchant(int32_t slot);
    void PostMerchantDeal(int32_t deal, int32_t unitID, int32_t buyer, int32_t item);
    TMerchant* GetMerchant(int32_t slot) const;
    int32_t CheckMerchantDeal(int32_t deal, int32_t unitID, int32_t buyer, int32_t item) const;
    bool MerchantDeal(int32_t deal, int32_t unitID, int32_t buyer, int32_t item);
    void HireUnit(int32_t unitID, int32_t buyer);
    void BuyMana(int32_t unitID, int32_t buyer);
    void BuySpell(int32_t spellID, int32_t unitID, int32_t buyer);
    void BuySkill(int32_t skillID, int32_t unitID, bool herbalist, int32_t buyer);
    void BuyHealing(int32_t unitID, int32_t buyer);
    void BuyDrink(int32_t unitID, int32_t buyer);

private:
    void NotifyAdded(TUnit* unit);
    void NotifyRemoved(TUnit* unit, bool deleteTasks);
    void Take(TUnit* unit, bool registerUnit, bool newID);
    void LetGo(TUnit* unit, bool registerUnit);
    void Admit(Data::TObjectList<TUnit>& list, TUnit* unit, bool registerUnit, bool newID, bool notify);
    void Dismiss(Data::TObjectList<TUnit>& list, int index, bool registerUnit, bool notify);
    // Mana or hit points up to their maximum, at a price per point.
    void Restore(int32_t unitID, int32_t buyer, TUnitStat TUnitStats::*stat, int32_t pricePerPoint);
    TUnit* FindInList(int32_t list, int32_t unitID) const;
    int FirstRowWithRoom() const;
    void ApplyMove(int32_t sourceList, TUnit* unit, int32_t targetList, int32_t targetRow);
    TPlayer* PlayerAt(int32_t index) const;
};

// The city screen's lookups by price-table index (0 .. 63); null when there is no definition.
const TSpellPrototype* GetMapSpellPrototype(int index);
const TSpellPrototype* GetCombatSpellPrototype(int index);
const TSkillPrototype* GetSkillPrototype(int index);

}  // namespace GameData
