#include "world/group.h"

namespace GameData {

void TGroup::Tick() { TMapObject::Tick(); }

}  // namespace GameData
