#include "world/group.h"

namespace GameData {

TGroup::TGroup(TScenario* scenario) : TMapObject(scenario) {
    Kind = kMapObjectGroup;
    DisplayName = "Skupina";
}
TGroup::~TGroup() = default;

void TGroup::Assign(const Data::TDataObject&) {}
void TGroup::LoadFromStream(Platform::Stream& stream) { TMapObject::LoadFromStream(stream); }
void TGroup::SaveToStream(Platform::Stream& stream) const { TMapObject::SaveToStream(stream); }
void TGroup::Clear() { TMapObject::Clear(); }
void TGroup::ApplyToMap() {}
void TGroup::Deselect() { TMapObject::Deselect(); }

}  // namespace GameData
