#include "world/merchant.h"

namespace GameData {

TMerchant::~TMerchant() = default;
void TMerchant::LoadFromStream(Platform::Stream& stream) { Data::TDataObject::LoadFromStream(stream); }
void TMerchant::SaveToStream(Platform::Stream& stream) const { Data::TDataObject::SaveToStream(stream); }
void TMerchant::Clear() {}

TCustomMerchant::TCustomMerchant() { Kind = kMerchantCustom; }
TCustomMerchant::~TCustomMerchant() = default;

TInnkeeperMerchant::TInnkeeperMerchant() { Kind = kMerchantInnkeeper; }
TInnkeeperMerchant::~TInnkeeperMerchant() = default;
void TInnkeeperMerchant::LoadFromStream(Platform::Stream& stream) { TMerchant::LoadFromStream(stream); }
void TInnkeeperMerchant::SaveToStream(Platform::Stream& stream) const { TMerchant::SaveToStream(stream); }
void TInnkeeperMerchant::Clear() { TMerchant::Clear(); }

TMageMerchant::TMageMerchant() { Kind = kMerchantMage; }
TMageMerchant::~TMageMerchant() = default;
void TMageMerchant::LoadFromStream(Platform::Stream& stream) { TMerchant::LoadFromStream(stream); }
void TMageMerchant::SaveToStream(Platform::Stream& stream) const { TMerchant::SaveToStream(stream); }
void TMageMerchant::Clear() { TMerchant::Clear(); }

TBattleMasterMerchant::TBattleMasterMerchant() { Kind = kMerchantBattleMaster; }
TBattleMasterMerchant::~TBattleMasterMerchant() = default;
void TBattleMasterMerchant::LoadFromStream(Platform::Stream& stream) { TMerchant::LoadFromStream(stream); }
void TBattleMasterMerchant::SaveToStream(Platform::Stream& stream) const { TMerchant::SaveToStream(stream); }
void TBattleMasterMerchant::Clear() { TMerchant::Clear(); }

THerbalistMerchant::THerbalistMerchant() { Kind = kMerchantHerbalist; }
THerbalistMerchant::~THerbalistMerchant() = default;
void THerbalistMerchant::LoadFromStream(Platform::Stream& stream) { TMerchant::LoadFromStream(stream); }
void THerbalistMerchant::SaveToStream(Platform::Stream& stream) const { TMerchant::SaveToStream(stream); }
void THerbalistMerchant::Clear() { TMerchant::Clear(); }

}  // namespace GameData
