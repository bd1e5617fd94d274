// What the merchants of a city sell and what they charge, and the deals that a posted action may
// not make: those change nothing, on every machine alike.
#include <gtest/gtest.h>

#include "ai/ai_handler.h"
#include "world/support/city_fixture.h"

using namespace GameData;
using CityTest::CityFixture;

namespace {

class Deals : public CityFixture {
protected:
    // The casts are unchecked, so they rely on the city keeping its merchants in this order:
    // innkeeper, mage, battle master, herbalist.
    TInnkeeperMerchant& Inn() { return static_cast<TInnkeeperMerchant&>(*city->Merchants[0]); }
    TMageMerchant& Mage() { return static_cast<TMageMerchant&>(*city->Merchants[1]); }
    TBattleMasterMerchant& Master() { return static_cast<TBattleMasterMerchant&>(*city->Merchants[2]); }
    THerbalistMerchant& Herbalist() { return static_cast<THerbalistMerchant&>(*city->Merchants[3]); }

    void SetUp() override {
        // The base fixture has to run first, as the city and the players that are changed below
        // come from it.
        CityFixture::SetUp();
        // A closed merchant refuses its deals, so all are opened here and a test closes one where
        // it matters.
        for (auto& m : city->Merchants) m->Enabled = 1;
        P(1).Gold = 1000;
        P(2).Gold = 1000;
        // Spell 5 of level 2; skill 5 costing 4 action points, for level 1 and up.
        spells.SetLength(1);
        spells[0] = TSpellPrototype{};
        spells[0].ID = 5;
        spells[0].Level = 2;
        skills.SetLength(1);
        skills[0] = TSkillPrototype{};
        skills[0].ID = 5;
        skills[0].MinimumLevel = 1;
        skills[0].ActionPointCost = 4;
        skills[0].PermanentChange.Skills = SetBit(5);
    }
    // A unit of player 1 in the standing group, as the city screen sells to it.
    TUnit* Customer(int32_t id, int32_t kind = CityTest::kHuman) {
        TUnit* u = NewUnit(id, 1, 50, kind);
        city->StandingGroup->PlayerIndex = 1;
        city->StandingGroup->AddUnit(u, false, false, false);
        return u;
    }
    // Writes the base value and then recalculates, because Stats is derived from BaseStats. A
    // value written only to Stats would be lost at the next recalculation.
    void Set(TUnit* u, TUnitStat TUnitStats::*stat, int16_t value) {
        (u->BaseStats.*stat).Value = value;
        u->RecalcStats(true);
    }
};

}  // namespace

TEST_F(Deals, HiringCostsThePricePerLevelTimesTheLevelAndTheUnitFollowsTheBuyer) {
    TUnit* u = ForHire(2001);
    u->BaseStats.Level = 4;
    u->RecalcStats(true);
    city->Owner = 3;  // another player's city
    // The unit starts out known to the AI of the city's owner. Hiring must take it from that
    // handler and enter it with the buyer's, or two players would command the same unit.
    P(3).AI->AddUnit(u);
    city->HireUnit(2001, 2);
    // The price is 25 a level, so a unit of level 4 costs 100. The gold goes from the buyer, who
    // is not the city's owner.
    EXPECT_EQ(P(2).Gold, 900);
    EXPECT_EQ(u->OwnerIndex, 2);
    EXPECT_TRUE(city->IsUnitInside(u));
    EXPECT_EQ(city->GetUnitOwner(u), &P(2));
    EXPECT_NE(AIHandler::HandlerOf(P(2)).FindAIUnit(u), nullptr);
    EXPECT_EQ(AIHandler::HandlerOf(P(3)).FindAIUnit(u), nullptr);
}

TEST_F(Deals, ManaAndHealingChargeThePointsRestored) {
    TUnit* u = Customer(2001);
    Mage().ManaPrice = 2;
    Herbalist().HealingPrice = 3;
    // Mana 3 of 10 at a price of 2 costs 7 * 2 = 14, and hit points 6 of 10 at a price of 3 cost 4
    // * 3 = 12.
    Set(u, &TUnitStats::Mana, 3);
    Set(u, &TUnitStats::HitPoints, 6);
    city->BuyMana(2001, 1);
    EXPECT_EQ(u->Stats.Mana.Value, 10);
    EXPECT_EQ(P(1).Gold, 1000 - 14);
    city->BuyHealing(2001, 1);
    EXPECT_EQ(u->Stats.HitPoints.Value, 10);
    EXPECT_EQ(P(1).Gold, 1000 - 14 - 12);
    // Full: nothing to restore, nothing to pay.
    city->BuyMana(2001, 1);
    EXPECT_EQ(P(1).Gold, 1000 - 26);
}

TEST_F(Deals, AnExcessAboveTheMaximumNeverPaysTheBuyer) {
    TUnit* u = Customer(2001);
    Mage().ManaPrice = 5;
    // Written straight to Stats, without the recalculation that Set does. With a maximum of 10 the
    // missing points would be 10 - 14 = -4, and at a price of 5 a plain product would hand the
    // buyer 20 gold.
    u->Stats.Mana.Value = 14;  // an excess that the next clamped recalculation would take away
    city->BuyMana(2001, 1);
    EXPECT_EQ(P(1).Gold, 1000);
}

TEST_F(Deals, SpellsSkillsAndAbilitiesChargeTheEntryOfTheirID) {
    TUnit* u = Customer(2001);
    u->BaseStats.LearnableSkills = SetBit(5);
    u->BaseStats.LearnableSpells = SetBit(5);
    u->RecalcStats(true);
    // Price tables are indexed by the ID less one, so entry 4 belongs to ID 5.
    Mage().SpellPrices[4] = 300;
    Master().SkillPrices[4] = 70;
    Herbalist().AbilityPrices[4] = 40;
    city->BuySpell(5, 2001, 1);
    EXPECT_EQ(P(1).Gold, 700);
    EXPECT_TRUE(u->KnowsSpell(5));
    city->BuySkill(5, 2001, false, 1);
    EXPECT_EQ(P(1).Gold, 630);
    EXPECT_TRUE(u->HasSkill(5));
    EXPECT_EQ(u->Stats.ActionPoints.Value, 12 - 4);
    // The third argument picks the seller: false takes the battle master's price of 70, true the
    // herbalist's 40.
    city->BuySkill(5, 2001, true, 1);
    EXPECT_EQ(P(1).Gold, 590);
    // Ids outside the tables are no items at all.
    city->BuySpell(0, 2001, 1);
    city->BuySkill(65, 2001, false, 1);
    EXPECT_EQ(P(1).Gold, 590);
}

TEST_F(Deals, ADrinkIsAlwaysPaidAndAlwaysWeakens) {
    TUnit* u = Customer(2001);
    Inn().DrinkPrice = 5;
    // Starting at 98 makes the first drink hit the ceiling of 100 at once. The second one brings
    // no morale at all but still costs 5 gold.
    u->BaseStats.Morale = 98;
    u->RecalcStats(true);
    city->BuyDrink(2001, 1);
    EXPECT_EQ(u->Stats.Morale, 100);
    EXPECT_EQ(P(1).Gold, 995);
    EXPECT_EQ(u->Stats.Attack.Value, 8 - 2);
    city->BuyDrink(2001, 1);
    EXPECT_EQ(u->Stats.Morale, 100) << "the ceiling holds";
    EXPECT_EQ(P(1).Gold, 990);
    // The two effects are kept side by side although they are alike. Each takes 2 from attack and
    // counterattack, so they add up to 8 - 4 and 5 - 4.
    ASSERT_EQ(u->Effects.Count(), 2) << "drinks of several days all count";
    EXPECT_EQ(u->Stats.Attack.Value, 8 - 4);
    EXPECT_EQ(u->Stats.CounterAttack.Value, 5 - 4);
    EXPECT_EQ(u->Effects[0]->TurnsLeft, 3);
    EXPECT_EQ(u->Effects[0]->EffectID, 0);
}

TEST_F(Deals, APostedDealThatTheCityScreenWouldRefuseChangesNothing) {
    TUnit* u = Customer(2001);
    TUnit* golem = Customer(2002, CityTest::kCreature);
    TUnit* hire = ForHire(2003);
    u->BaseStats.LearnableSkills = SetBit(5);
    u->RecalcStats(true);
    Mage().SpellPrices[4] = 300;
    Mage().ManaPrice = 2;
    Master().SkillPrices[4] = 70;
    // The unit is wounded further down, to 5 of 10, so healing would be needed. The refusal is
    // then due to the price, at which 5 points would come to -15 gold.
    Herbalist().HealingPrice = -3;  // no merchant pays for a healing
    Inn().DrinkPrice = 5;
    Set(u, &TUnitStats::HitPoints, 5);

    struct Case {
        const char* what;
        int32_t deal, unitID, buyer, item, why;
    } cases[] = {
        {"no such deal", 7, 2001, 1, 0, drInvalid},
        {"a buyer other than the current player", kDealDrink, 2001, 2, 0, drInvalid},
        {"a buyer that does not exist", kDealDrink, 2001, 9, 0, drInvalid},
        {"a unit outside the standing group", kDealDrink, 2003, 1, 0, drInvalid},
        {"hiring a unit not for hire", kDealHire, 2001, 1, 0, drInvalid},
        {"full mana", kDealMana, 2001, 1, 0, drNotNeeded},
        {"a spell id of 0", kDealSpell, 2001, 1, 0, drNotOffered},
        {"a spell id past the table", kDealSpell, 2001, 1, 65, drNotOffered},
        {"a spell the mage does not sell", kDealSpell, 2001, 1, 6, drNotOffered},
        {"a spell the unit cannot learn", kDealSpell, 2001, 1, 5, drNotLearnable},
        {"a skill without a definition", kDealSkill, 2001, 1, 6, drNotOffered},
        {"a skill too costly in action points", kDealSkill, 2001, 1, 5, drNoActionPoints},
        {"a drink for a creature", kDealDrink, 2002, 1, 0, drNotOffered},
        {"a negative healing price", kDealHealing, 2001, 1, 0, drNotOffered},
    };
    // One action point short of the 4 that skill 5 costs. Each case is refused for its own reason,
    // so the others must not depend on this value.
    Set(u, &TUnitStats::ActionPoints, 3);
    for (const Case& c : cases) {
        TUnitStats before = u->BaseStats;
        // The check gives the reason and the deal itself only says no. Both are called, to show
        // that the deal applies the same rules and leaves gold, base values and effects as they
        // were.
        EXPECT_EQ(city->CheckMerchantDeal(c.deal, c.unitID, c.buyer, c.item), c.why) << c.what;
        EXPECT_FALSE(city->MerchantDeal(c.deal, c.unitID, c.buyer, c.item)) << c.what;
        EXPECT_EQ(P(1).Gold, 1000) << c.what;
        EXPECT_EQ(P(2).Gold, 1000) << c.what;
        EXPECT_TRUE(u->BaseStats == before) << c.what;
        EXPECT_EQ(u->Effects.Count(), 0) << c.what;
    }
    EXPECT_TRUE(city->IsUnitForHire(hire));

    // Gold and a closed merchant.
    P(1).Gold = 4;
    EXPECT_EQ(city->CheckMerchantDeal(kDealDrink, 2001, 1, 0), drNoGold);
    P(1).Gold = 1000;
    Inn().Enabled = 0;
    EXPECT_EQ(city->CheckMerchantDeal(kDealDrink, 2001, 1, 0), drInvalid);
    EXPECT_EQ(city->CheckMerchantDeal(kDealHire, 2003, 1, 0), drInvalid) << "the tavern is the innkeeper's";
    Inn().Enabled = 1;

    // And what the screen allows goes through.
    EXPECT_TRUE(city->MerchantDeal(kDealDrink, 2001, 1, 0));
    // A drink for 5 and then the level 1 unit for 25 leave 970.
    EXPECT_EQ(P(1).Gold, 995);
    EXPECT_TRUE(city->MerchantDeal(kDealHire, 2003, 1, 0));
    EXPECT_EQ(P(1).Gold, 995 - 25);
    EXPECT_EQ(hire->OwnerIndex, 1);
    (void)golem;
}

TEST_F(Deals, TheCityScreensLookupsByPriceIndex) {
    // The lookups take a price index and not an ID. Index 4 is ID 5 among the map spells and ID 69
    // among the combat spells, which start 64 higher.
    spells.SetLength(2);
    spells[1] = TSpellPrototype{};
    spells[1].ID = 69;
    EXPECT_EQ(GetMapSpellPrototype(4)->ID, 5);
    EXPECT_EQ(GetCombatSpellPrototype(4)->ID, 69);
    // Index 5 is within the table but no spell has ID 6, while 64 and the skill index -1 lie
    // outside it. All three give null.
    EXPECT_EQ(GetMapSpellPrototype(5), nullptr);
    EXPECT_EQ(GetMapSpellPrototype(64), nullptr);
    EXPECT_EQ(GetSkillPrototype(4)->ID, 5);
    EXPECT_EQ(GetSkillPrototype(-1), nullptr);
}
