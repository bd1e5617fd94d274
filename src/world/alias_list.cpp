/*
 * Finds aliases by a linear scan, so the earliest added of several equal names wins.
 */
#include "world/alias_list.h"

namespace GameData {

namespace {

// Only a to z fold; other characters, accented letters included, must match exactly.
char Fold(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

}  // namespace

int TAliasList::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (SameName(Items[i].Name, name)) return int(i);
    return -1;
}

}  // namespace GameData
