// The merchant records: each kind's own part after the common one, and the kind check that keeps
// a record out of a slot it does not belong to.
#include <gtest/gtest.h>

#include <memory>

#include "common/error_message.h"
#include "world/merchant.h"
#include "world/support/map_fixture.h"

using namespace GameData;

namespace {

void Fill(TMerchant& m) {
    m.ID = 1234;
    m.Enabled = 1;
    for (int i = 0; i < 8; ++i) m.Values[i] = -i;
    m.Name = "Hostinec";
    m.Picture = 7;
    m.SecondText = "x";
    m.Portrait = 9;
    m.LastValue = 11;
}

}  // namespace

TEST(Merchants, EachKindStoresItsPricesAfterTheCommonRecord) {
    auto inn = std::make_unique<TInnkeeperMerchant>();
    inn->DrinkPrice = 5;
    auto mage = std::make_unique<TMageMerchant>();
    mage->ManaPrice = 2;
    mage->SpellPrices[4] = 300;
    auto master = std::make_unique<TBattleMasterMerchant>();
    master->StoredValue = -1;
    master->SkillPrices[63] = 90;
    auto herbalist = std::make_unique<THerbalistMerchant>();
    herbalist->HealingPrice = 3;
    herbalist->StoredValue = 8;
    herbalist->AbilityPrices[0] = 40;
    auto custom = std::make_unique<TCustomMerchant>();

    struct Case {
        TMerchant* merchant;
        int32_t kind;
        size_t ownBytes;
        std::function<std::unique_ptr<TMerchant>()> make;
    } cases[] = {
        {inn.get(), kMerchantInnkeeper, 4, [] { return std::make_unique<TInnkeeperMerchant>(); }},
        {mage.get(), kMerchantMage, 4 + 256, [] { return std::make_unique<TMageMerchant>(); }},
        {master.get(), kMerchantBattleMaster, 4 + 256, [] { return std::make_unique<TBattleMasterMerchant>(); }},
        {herbalist.get(), kMerchantHerbalist, 8 + 256, [] { return std::make_unique<THerbalistMerchant>(); }},
        {custom.get(), kMerchantCustom, 0, [] { return std::make_unique<TCustomMerchant>(); }},
    };
    // ID, kind, enabled, eight values, name, picture, second text, portrait, last value.
    const size_t common = 4 + 4 + 1 + 32 + (4 + 8) + 4 + (4 + 1) + 4 + 4;
    for (Case& c : cases) {
        EXPECT_EQ(c.merchant->Kind, c.kind);
        EXPECT_EQ(c.merchant->Enabled, 0) << "a new merchant is closed";
        Fill(*c.merchant);
        std::vector<uint8_t> bytes = MapTest::Save(*c.merchant);
        EXPECT_EQ(bytes.size(), common + c.ownBytes) << c.kind;
        EXPECT_EQ(bytes[4], uint8_t(c.kind));
        auto copy = c.make();
        MapTest::Load(*copy, bytes);
        EXPECT_EQ(MapTest::Save(*copy), bytes) << c.kind;
        EXPECT_EQ(copy->Name, "Hostinec");

        // Another kind's record does not fit this slot.
        auto other = (c.kind == kMerchantCustom ? cases[0] : cases[4]).make();
        Platform::MemoryStream in(bytes);
        EXPECT_EQ(TestSupport::MessageOf([&] { other->LoadFromStream(in); }), "Invalid data.") << c.kind;

        // Clearing keeps the identity and empties the rest.
        copy->Clear();
        EXPECT_EQ(copy->ID, 1234);
        EXPECT_EQ(copy->Kind, c.kind);
        EXPECT_EQ(copy->Enabled, 0);
        EXPECT_TRUE(copy->Name.empty());
    }
    mage->Clear();
    EXPECT_EQ(mage->SpellPrices[4], 0);
    EXPECT_EQ(mage->ManaPrice, 0);
}
