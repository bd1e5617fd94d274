#include "world/alias_list.h"

namespace GameData {

int TAliasList::IndexOf(const std::string&) const { return -1; }

}  // namespace GameData
