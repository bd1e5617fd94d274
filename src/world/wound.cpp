#include "world/wound.h"

#include "world/unit.h"

namespace GameData {

void TUnit::AgeWounds() {
    for (int i = Wounds.Count() - 1; i >= 0; --i)
        if (++Wounds[i].Age > kWoundLifetime) Wounds.Delete(i);
}

}  // namespace GameData
