// Alias names of script variables: a name with the index of the variable it stands for, kept in
// the order they were set and looked up without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GameData {

struct TAlias {
    std::string Name;
    int32_t Index;
};

class TAliasList {
public:
    std::vector<TAlias> Items;

    int Count() const { return int(Items.size()); }
    void Clear() { Items.clear(); }
    void Add(const std::string& name, int32_t index) { Items.push_back({name, index}); }
    // Position of the first alias of that name (A to Z folded), -1 when there is none.
    int IndexOf(const std::string& name) const;
};

}  // namespace GameData
