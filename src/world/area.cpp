#include "world/area.h"

namespace GameData {

TArea::~TArea() = default;
void TArea::LoadFromStream(Platform::Stream& stream) { Data::TDataObject::LoadFromStream(stream); }
void TArea::SaveToStream(Platform::Stream& stream) const { Data::TDataObject::SaveToStream(stream); }
void TArea::Clear() {
    Cells.Clear();
    FightBackground = 0;
}

}  // namespace GameData
