#include "combat/spell.h"

namespace GameData {

// The spell animation itself is the combat subsystem's; these keep the world building.
TSpell::TSpell() = default;
TSpell::~TSpell() = default;

}  // namespace GameData
