#include "world/scenario.h"

namespace GameData {}  // namespace GameData
