// The merchant records: the common part, then each kind's own prices.
#include "world/merchant.h"

#include <algorithm>

namespace GameData {

namespace {

// The array reference fixes the length at kPriceEntries, and no count stands in front of the table
// in the stream. Changing that constant therefore changes the record layout of each merchant that
// has a table.
void ReadPrices(Platform::Stream& stream, int32_t (&prices)[kPriceEntries]) {
    for (int32_t& p : prices) p = stream.ReadValue<int32_t>();
}

void WritePrices(Platform::Stream& stream, const int32_t (&prices)[kPriceEntries]) {
    for (int32_t p : prices) stream.WriteValue<int32_t>(p);
}

}  // namespace

TMerchant::~TMerchant() = default;

// Fields carry no tags, so the reads must keep the order and widths of SaveToStream. The derived
// classes call this first and then read their own prices from where it stopped.
void TMerchant::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    // Each slot of a city holds one kind; a record of another kind does not belong there.
    Data::CheckData(stream.ReadValue<int32_t>() == Kind);
    // One byte, unlike the 32-bit numbers around it; a wider read would shift each field that
    // follows.
    Enabled = stream.ReadValue<uint8_t>();
    for (int32_t& v : Values) v = stream.ReadValue<int32_t>();
    Data::ReadString(stream, Name);
    Picture = stream.ReadValue<int32_t>();
    Data::ReadString(stream, SecondText);
    Portrait = stream.ReadValue<int32_t>();
    LastValue = stream.ReadValue<int32_t>();
}

void TMerchant::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    // LoadFromStream compares this number with the Kind of the object being filled and never
    // assigns it, so the object must already have the right class.
    stream.WriteValue<int32_t>(Kind);
    stream.WriteValue<uint8_t>(Enabled);
    for (int32_t v : Values) stream.WriteValue<int32_t>(v);
    Data::WriteString(stream, Name);
    stream.WriteValue<int32_t>(Picture);
    Data::WriteString(stream, SecondText);
    stream.WriteValue<int32_t>(Portrait);
    stream.WriteValue<int32_t>(LastValue);
}

// The ID and the kind stay.
void TMerchant::Clear() {
    // Kind has to survive because a later LoadFromStream checks the record against it.
    Enabled = 0;
    std::fill(std::begin(Values), std::end(Values), 0);
    Name.clear();
    Picture = 0;
    SecondText.clear();
    Portrait = 0;
    LastValue = 0;
}

// Kind is a member of the base class, so it is set in the body and not in an initializer list. It
// must be set before the first load, which compares against it.
TCustomMerchant::TCustomMerchant() { Kind = kMerchantCustom; }
TCustomMerchant::~TCustomMerchant() = default;

TInnkeeperMerchant::TInnkeeperMerchant() { Kind = kMerchantInnkeeper; }
TInnkeeperMerchant::~TInnkeeperMerchant() = default;
void TInnkeeperMerchant::LoadFromStream(Platform::Stream& stream) {
    TMerchant::LoadFromStream(stream);
    DrinkPrice = stream.ReadValue<int32_t>();
}
void TInnkeeperMerchant::SaveToStream(Platform::Stream& stream) const {
    TMerchant::SaveToStream(stream);
    stream.WriteValue<int32_t>(DrinkPrice);
}
// The override clears the common part through the base and then its own price, so a cleared
// innkeeper keeps only what TMerchant::Clear keeps.
void TInnkeeperMerchant::Clear() {
    TMerchant::Clear();
    DrinkPrice = 0;
}

TMageMerchant::TMageMerchant() { Kind = kMerchantMage; }
TMageMerchant::~TMageMerchant() = default;
void TMageMerchant::LoadFromStream(Platform::Stream& stream) {
    TMerchant::LoadFromStream(stream);
    ManaPrice = stream.ReadValue<int32_t>();
    // The table comes after the single price, as in SaveToStream.
    ReadPrices(stream, SpellPrices);
}
void TMageMerchant::SaveToStream(Platform::Stream& stream) const {
    TMerchant::SaveToStream(stream);
    stream.WriteValue<int32_t>(ManaPrice);
    WritePrices(stream, SpellPrices);
}
void TMageMerchant::Clear() {
    TMerchant::Clear();
    ManaPrice = 0;
    std::fill(std::begin(SpellPrices), std::end(SpellPrices), 0);
}

TBattleMasterMerchant::TBattleMasterMerchant() { Kind = kMerchantBattleMaster; }
TBattleMasterMerchant::~TBattleMasterMerchant() = default;
void TBattleMasterMerchant::LoadFromStream(Platform::Stream& stream) {
    TMerchant::LoadFromStream(stream);
    // StoredValue stands before the skill table in the record.
    StoredValue = stream.ReadValue<int32_t>();
    ReadPrices(stream, SkillPrices);
}
void TBattleMasterMerchant::SaveToStream(Platform::Stream& stream) const {
    TMerchant::SaveToStream(stream);
    stream.WriteValue<int32_t>(StoredValue);
    WritePrices(stream, SkillPrices);
}
void TBattleMasterMerchant::Clear() {
    TMerchant::Clear();
    StoredValue = 0;
    std::fill(std::begin(SkillPrices), std::end(SkillPrices), 0);
}

THerbalistMerchant::THerbalistMerchant() { Kind = kMerchantHerbalist; }
THerbalistMerchant::~THerbalistMerchant() = default;
void THerbalistMerchant::LoadFromStream(Platform::Stream& stream) {
    TMerchant::LoadFromStream(stream);
    // Both numbers are 32-bit, so swapping these two reads would raise no error and would silently
    // exchange the values.
    HealingPrice = stream.ReadValue<int32_t>();
    StoredValue = stream.ReadValue<int32_t>();
    ReadPrices(stream, AbilityPrices);
}
void THerbalistMerchant::SaveToStream(Platform::Stream& stream) const {
    TMerchant::SaveToStream(stream);
    stream.WriteValue<int32_t>(HealingPrice);
    stream.WriteValue<int32_t>(StoredValue);
    WritePrices(stream, AbilityPrices);
}
void THerbalistMerchant::Clear() {
    TMerchant::Clear();
    HealingPrice = 0;
    StoredValue = 0;
    // Zero entries mean that nothing is offered, so a cleared herbalist sells no abilities.
    std::fill(std::begin(AbilityPrices), std::end(AbilityPrices), 0);
}

}  // namespace GameData
