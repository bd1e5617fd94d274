#include "world/army_transfer.h"

namespace GameData {

TTransfer::~TTransfer() = default;
void TTransfer::LoadFromStream(Platform::Stream&) {}
void TTransfer::SaveToStream(Platform::Stream&) const {}
void TTransfer::Clear() {
    AvailableUnits.Clear();
    TransferredUnits.Clear();
}

}  // namespace GameData
