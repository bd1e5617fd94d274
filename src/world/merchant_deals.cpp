// What the merchants of a city sell: units for hire, mana, spells, skills, healing, abilities and
// a drink. The deal operations charge as the price tables say; MerchantDeal checks a posted deal
// first, because it may come from another machine or a computer player.
#include <algorithm>

#include "definitions/rule_ids.h"
#include "world/city.h"
#include "world/group.h"
#include "world/player.h"
#include "world/player_action.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// The merchant slot that sells each deal kind.
constexpr int kDealMerchant[kDealKinds] = {0, 1, 1, 2, 3, 3, 0};

// A unit kind that drinks (humans).

bool IsItem(int32_t id) { return id >= 1 && id <= kPriceEntries; }

// Gold only ever goes down by a deal, and a signed 32-bit purse does not wrap.
void Charge(TPlayer* buyer, int64_t price) {
    // A null buyer or a price of zero or less leaves the purse alone, so callers can pass the
    // result of PlayerAt unchecked.
    if (!buyer || price <= 0) return;
    // The subtraction runs in 64 bits and is then held at the lowest 32-bit value. Nothing here
    // refuses a debt: 100 gold less a price of 300 leaves -200. CheckMerchantDeal is what compares
    // the gold beforehand.
    buyer->Gold = int32_t(std::max<int64_t>(INT32_MIN, int64_t(buyer->Gold) - price));
}

// Widened before multiplying, so a high price times the level cannot overflow 32 bits. A unit with
// hire price 50 at level 3 costs 150.
int64_t HirePrice(const TUnit* u) { return int64_t(u->Stats.HirePrice) * u->Stats.Level; }

// With a maximum of 30 and a value of 22 this gives 8; a value above the maximum gives 0, not a
// negative count.
int32_t Missing(const TUnitStats& s, const TUnitStat& stat) {
    return std::max<int32_t>(0, int32_t(s.GetMax(stat)) - stat.Value);
}

}  // namespace

TPlayer* TCity::PlayerAt(int32_t index) const {
    return index >= 0 && index < Scenario->Players.Count() ? Scenario->Players[index] : nullptr;
}

// Changes nothing in the city itself; it only posts an action to the current player, and does
// nothing if there is none.
void TCity::PostSelectMerchant(int32_t slot) {
    if (TPlayer* player = Scenario->GetCurrentPlayer())
        player->PostAction(true, MakeAction(paSelectMerchant, {slot}));
}

// The four numbers go into the action in the parameter order of MerchantDeal, and whoever unpacks
// them depends on that order.
void TCity::PostMerchantDeal(int32_t deal, int32_t unitID, int32_t buyer, int32_t item) {
    if (TPlayer* player = Scenario->GetCurrentPlayer())
        player->PostAction(true, MakeAction(paMerchantDeal, {deal, unitID, buyer, item}));
}

TMerchant* TCity::GetMerchant(int32_t slot) const {
    return slot >= 0 && slot < kCityMerchants ? Merchants[slot].get() : nullptr;
}

// The buyer's gold is not checked here; MerchantDeal does that before it calls.
void TCity::HireUnit(int32_t unitID, int32_t buyer) {
    TUnit* unit = FindInList(kCityListForHire, unitID);
    if (!unit) return;
    RemoveUnitForHire(unit, false, true);
    // The owner is set before AddUnit, so the unit joins the city under its new player. The unit
    // is still used after its removal from the hire list, so that removal must not destroy it.
    unit->OwnerIndex = uint8_t(buyer);
    AddUnit(unit, false, false, true);
    Charge(PlayerAt(buyer), HirePrice(unit));
}

// The member pointer picks the stat, so mana and healing share one path. The gap is measured in
// Stats but added to BaseStats, and RecalcStats then brings Stats up to date. With mana 12 of 20
// and a price of 3, 8 points are added and 24 gold is charged.
void TCity::Restore(int32_t unitID, int32_t buyer, TUnitStat TUnitStats::*stat, int32_t pricePerPoint) {
    TUnit* unit = Scenario->Units.FindByID(unitID);
    if (!unit) return;
    // Kept in a local because the gap is needed again for the price, after the recalculation has
    // changed Stats.
    int32_t points = Missing(unit->Stats, unit->Stats.*stat);
    (unit->BaseStats.*stat).Value = int16_t((unit->BaseStats.*stat).Value + points);
    unit->RecalcStats(true);
    Charge(PlayerAt(buyer), int64_t(points) * pricePerPoint);
}

void TCity::BuyMana(int32_t unitID, int32_t buyer) {
    // The cast is unchecked and relies on slot 1 holding a mage; the other deals rely on their
    // fixed slots in the same way.
    Restore(unitID, buyer, &TUnitStats::Mana, static_cast<TMageMerchant&>(*Merchants[1]).ManaPrice);
}

void TCity::BuyHealing(int32_t unitID, int32_t buyer) {
    Restore(unitID, buyer, &TUnitStats::HitPoints, static_cast<THerbalistMerchant&>(*Merchants[3]).HealingPrice);
}

void TCity::BuySpell(int32_t spellID, int32_t unitID, int32_t buyer) {
    TUnit* unit = Scenario->Units.FindByID(unitID);
    // IsItem also guards the table index below, since ID 0 would read entry -1.
    if (!unit || !IsItem(spellID)) return;
    unit->LearnSpell(spellID);
    // The entry that the city screen showed and checked for this spell.
    Charge(PlayerAt(buyer), static_cast<TMageMerchant&>(*Merchants[1]).SpellPrices[spellID - 1]);
}

void TCity::BuySkill(int32_t skillID, int32_t unitID, bool herbalist, int32_t buyer) {
    TUnit* unit = Scenario->Units.FindByID(unitID);
    if (!unit || !IsItem(skillID)) return;
    // The flag only chooses whose table sets the price; learning and the action point cost are the
    // same for both sellers.
    int32_t price = herbalist ? static_cast<THerbalistMerchant&>(*Merchants[3]).AbilityPrices[skillID - 1]
                              : static_cast<TBattleMasterMerchant&>(*Merchants[2]).SkillPrices[skillID - 1];
    unit->LearnSkill(skillID);
    // Learning also uses up action points, passed as a negative change. A skill without a
    // prototype costs none.
    if (const TSkillPrototype* skill = FindSkillPrototype(skillID)) unit->ChangeActionPoints(-skill->ActionPointCost);
    Charge(PlayerAt(buyer), price);
}

void TCity::BuyDrink(int32_t unitID, int32_t buyer) {
    TUnit* unit = Scenario->Units.FindByID(unitID);
    if (!unit) return;
    // The gain is cut to the room left under the limit. If a drink gave 10 with a limit of 60,
    // morale 55 would rise by 5, while morale 65 would give -5 and stay as it is, because only a
    // positive change is applied.
    int32_t m = std::min(RuleConstant(Data2::rcDrinkMorale),
                         RuleConstant(Data2::rcDrinkMoraleLimit) - int32_t(unit->Stats.Morale));
    if (m > 0) unit->ChangeMorale(m);
    // Effect id 0, so that drinks of several days all count.
    auto* effect = new TAfterEffect;
    // The penalty constant is negated here, so a positive rule value lowers both attack and
    // counterattack while the effect lasts.
    effect->Delta.Attack.Value = int16_t(-RuleConstant(Data2::rcDrinkPenalty));
    effect->Delta.CounterAttack.Value = int16_t(-RuleConstant(Data2::rcDrinkPenalty));
    effect->TurnsLeft = RuleConstant(Data2::rcDrinkTurns);
    effect->EffectID = 0;
    unit->AddEffect(effect);
    Charge(PlayerAt(buyer), static_cast<TInnkeeperMerchant&>(*Merchants[0]).DrinkPrice);
}

// The checks of the city screen, in its order, for a deal as a player action carries it.
int32_t TCity::CheckMerchantDeal(int32_t deal, int32_t unitID, int32_t buyer, int32_t item) const {
    // This must come first, because the deal number indexes kDealMerchant below.
    if (deal < 0 || deal >= kDealKinds) return drInvalid;
    // Only the player whose turn it is buys, for a unit of its own standing group.
    TPlayer* player = PlayerAt(buyer);
    // PlayerAt has already rejected an index out of range, so a valid player who is out of turn is
    // refused here.
    if (!player || buyer != Scenario->CurrentPlayerIndex) return drInvalid;
    if (!Merchants[kDealMerchant[deal]]->Enabled) return drInvalid;
    // A unit for hire is looked up in the hire list and is not yet the buyer's, so the owner test
    // on the next line skips that deal.
    const TUnit* unit = FindInList(deal == kDealHire ? kCityListForHire : kCityListStandingGroup, unitID);
    if (!unit || (deal != kDealHire && StandingGroup->PlayerIndex != buyer)) return drInvalid;

    const auto& mage = static_cast<const TMageMerchant&>(*Merchants[1]);
    const auto& master = static_cast<const TBattleMasterMerchant&>(*Merchants[2]);
    const auto& herbalist = static_cast<const THerbalistMerchant&>(*Merchants[3]);
    const TUnitStats& s = unit->Stats;
    int64_t price = 0;
    switch (deal) {
        case kDealHire:
            price = HirePrice(unit);
            break;
        case kDealMana:
            if (s.GetMax(s.Mana) <= 0 || Missing(s, s.Mana) == 0) return drNotNeeded;
            // Same product as Restore charges, so the price checked is the price paid.
            price = int64_t(Missing(s, s.Mana)) * mage.ManaPrice;
            break;
        case kDealHealing:
            if (Missing(s, s.HitPoints) == 0) return drNotNeeded;
            price = int64_t(Missing(s, s.HitPoints)) * herbalist.HealingPrice;
            break;
        case kDealDrink:
            // A unit without a prototype counts as one that does not drink.
            if (!unit->Prototype || unit->Prototype->UnitType != utHuman) return drNotOffered;
            price = static_cast<const TInnkeeperMerchant&>(*Merchants[0]).DrinkPrice;
            break;
        case kDealSpell:
            // The ID test must precede the lookup, which uses item - 1 as its index.
            if (!IsItem(item) || mage.SpellPrices[item - 1] <= 0) return drNotOffered;
            if (unit->KnowsSpell(item)) return drKnown;
            if (!unit->IsSpellLearnable(item)) return drNotLearnable;
            if (!unit->HasSpellLevel(item)) return drLevelTooLow;
            price = mage.SpellPrices[item - 1];
            break;
        case kDealSkill:
        case kDealAbility: {
            const int32_t* prices = deal == kDealSkill ? master.SkillPrices : herbalist.AbilityPrices;
            // An ID out of range gives a null skill, and the next line then returns before it
            // reads the price table.
            const TSkillPrototype* skill = IsItem(item) ? FindSkillPrototype(item) : nullptr;
            if (!skill || prices[item - 1] <= 0) return drNotOffered;
            if (unit->HasSkill(item)) return drKnown;
            if (!unit->IsSkillLearnable(item)) return drNotLearnable;
            if (!unit->HasSkillLevel(item)) return drLevelTooLow;
            // This case returns by itself because it has one more condition than gold. When both
            // are short, the lack of gold is reported.
            if (player->Gold < prices[item - 1]) return drNoGold;
            if (s.ActionPoints.Value < skill->ActionPointCost) return drNoActionPoints;
            return drAllowed;
        }
    }
    // A price below zero would pay the buyer: no merchant offers that.
    if (price < 0) return drNotOffered;
    // A price equal to the purse is allowed and leaves 0 gold.
    if (player->Gold < price) return drNoGold;
    return drAllowed;
}

// Returns false with nothing changed if any check fails. The operations below do not repeat the
// checks on gold, turn or ownership. The item matters only for spells, skills and abilities.
bool TCity::MerchantDeal(int32_t deal, int32_t unitID, int32_t buyer, int32_t item) {
    if (CheckMerchantDeal(deal, unitID, buyer, item) != drAllowed) return false;
    switch (deal) {
        case kDealHire:
            HireUnit(unitID, buyer);
            break;
        case kDealMana:
            BuyMana(unitID, buyer);
            break;
        case kDealSpell:
            BuySpell(item, unitID, buyer);
            break;
        case kDealSkill:
            BuySkill(item, unitID, false, buyer);
            break;
        case kDealHealing:
            BuyHealing(unitID, buyer);
            break;
        case kDealAbility:
            BuySkill(item, unitID, true, buyer);
            break;
        case kDealDrink:
            BuyDrink(unitID, buyer);
            break;
    }
    return true;
}

// Turns a table position into an ID: index 0 gives spell 1 and index 63 gives spell 64. Any other
// index gives null.
const TSpellPrototype* GetMapSpellPrototype(int index) {
    return index >= 0 && index < kPriceEntries ? FindSpellPrototype(index + 1) : nullptr;
}

// Combat spells follow the map spells in the ID range, so index 0 gives 65 and index 63 gives 128.
// Those IDs fail IsItem, so BuySpell does not sell them.
const TSpellPrototype* GetCombatSpellPrototype(int index) {
    return index >= 0 && index < kPriceEntries ? FindSpellPrototype(index + 1 + kPriceEntries) : nullptr;
}

// Same shift by one as for map spells, with skill IDs 1 to 64.
const TSkillPrototype* GetSkillPrototype(int index) {
    return index >= 0 && index < kPriceEntries ? FindSkillPrototype(index + 1) : nullptr;
}

}  // namespace GameData
