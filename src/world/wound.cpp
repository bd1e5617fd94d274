/*
 * Ages a unit's floating damage numbers and merges those of equal age into one.
 */
#include "world/wound.h"

#include "world/unit.h"

namespace GameData {

void TUnit::AgeWounds() {
    // Runs backwards so that a deletion shifts only entries already aged; a wound starting at 0
    // goes on the 200th call.
    for (int i = Wounds.Count() - 1; i >= 0; --i)
        if (++Wounds[i].Age > kWoundLifetime) Wounds.Delete(i);
}

std::vector<TWoundInfo> TUnit::GetWoundNumbers() const {
    std::vector<TWoundInfo> numbers;
    for (const TWoundInfo& w : Wounds) {
        bool merged = false;
        for (TWoundInfo& n : numbers)
            if (n.Age == w.Age) {
                n.Damage += w.Damage;
                merged = true;
                break;
            }
        if (!merged) numbers.push_back(w);
    }
    return numbers;
}

}  // namespace GameData
