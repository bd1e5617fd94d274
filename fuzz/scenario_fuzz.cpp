// The scenario reader on hostile bytes: every count, index and ID of the file is checked, so a
// damaged file raises and never reads or writes past what it holds. A file that loads saves, and
// what it saved loads again to the same bytes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "world/scenario.h"
#include "world/unit_globals.h"

namespace {

struct TDefinitions {
    Data2::TRuleConstants rules;
    Data::TDynamicArray<GameData::TUnitPrototype> units;
    GameData::TUnitDefinitions view;
    TDefinitions() {
        rules.Values[Data2::rcDefaultMorale] = 50;
        units.SetLength(2);
        units[0].ID = 1;
        units[1].ID = 2;
        units[1].Hero = true;
        std::snprintf(units[1].Name, sizeof units[1].Name, "Hrdina");
        view.Rules = &rules;
        view.Units = &units;
        GameData::SetUnitDefinitions(&view);
    }
};

std::vector<uint8_t> Save(const GameData::TScenario& s) {
    Platform::MemoryStream out;
    s.SaveToStream(out);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TDefinitions definitions;
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    GameData::TScenario scenario(0);
    try {
        scenario.LoadFromStream(in);
    } catch (const Platform::Exception&) {
        return 0;
    }
    std::vector<uint8_t> first = Save(scenario);
    GameData::TScenario again(0);
    Platform::MemoryStream saved(first);
    again.LoadFromStream(saved);
    if (Save(again) != first) __builtin_trap();
    return 0;
}
