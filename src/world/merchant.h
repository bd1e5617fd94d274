// The six merchants of every city, in fixed slots: innkeeper, mage, battle master, herbalist and
// two custom merchants without wares. They hold the prices; the city carries out the deals.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/data_object.h"

namespace GameData {

// Merchant kinds, stored in every merchant record.
constexpr int32_t kMerchantInnkeeper = 1;
// Kinds are not slots: the mage is kind 2 but stands in slot 1. The numbers are part of the stored
// records and must not be renumbered.
constexpr int32_t kMerchantMage = 2;
constexpr int32_t kMerchantBattleMaster = 3;
constexpr int32_t kMerchantHerbalist = 4;
// Both custom merchants share this kind, so a kind alone does not identify a slot.
constexpr int32_t kMerchantCustom = 5;

constexpr int kCityMerchants = 6;
// IDs start at 1 and entries at 0: the price of ID 1 is entry 0 and that of ID 64 is entry 63.
constexpr int kPriceEntries = 64;

class TMerchant : public Data::TDataObject {
public:
    TMerchant() = default;
    ~TMerchant() override;

    int32_t Kind = 0;
    // Zero makes CheckMerchantDeal refuse each deal of this merchant.
    uint8_t Enabled = 0;
    int32_t Values[8] = {};
    std::string Name;
    int32_t Picture = 0;
    std::string SecondText;
    int32_t Portrait = 0;
    int32_t LastValue = 0;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
};

// Adds no fields, so its record is the common part alone and the inherited load, save and clear
// are enough.
class TCustomMerchant : public TMerchant {
public:
    TCustomMerchant();
    ~TCustomMerchant() override;
};

class TInnkeeperMerchant : public TMerchant {
public:
    TInnkeeperMerchant();
    ~TInnkeeperMerchant() override;
    // A flat price for one drink; zero makes it free.
    int32_t DrinkPrice = 0;
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
};

class TMageMerchant : public TMerchant {
public:
    TMageMerchant();
    ~TMageMerchant() override;
    // Price of one missing mana point, not of a full refill.
    int32_t ManaPrice = 0;
    // An entry of zero or less means the spell is not for sale.
    int32_t SpellPrices[kPriceEntries] = {};
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
};

class TBattleMasterMerchant : public TMerchant {
public:
    TBattleMasterMerchant();
    ~TBattleMasterMerchant() override;
    int32_t StoredValue = 0;
    int32_t SkillPrices[kPriceEntries] = {};
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
};

class THerbalistMerchant : public TMerchant {
public:
    THerbalistMerchant();
    ~THerbalistMerchant() override;
    // Price of one missing hit point.
    int32_t HealingPrice = 0;
    int32_t StoredValue = 0;
    // Indexed by skill ID minus one, like the battle master's table; abilities are learned as
    // skills.
    int32_t AbilityPrices[kPriceEntries] = {};
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
};

}  // namespace GameData
