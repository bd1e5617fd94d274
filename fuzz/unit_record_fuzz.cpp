// The unit record on hostile bytes: a bad prototype, after-effect count or string must raise,
// never read past the record or allocate what the file does not hold. A loaded unit saves and
// loads again.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "world/unit.h"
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
        units[1].ID = 7;
        units[1].UnitType = 4;
        std::snprintf(units[1].Name, sizeof units[1].Name, "Golem");
        view.Rules = &rules;
        view.Units = &units;
        GameData::SetUnitDefinitions(&view);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TDefinitions definitions;
    Platform::MemoryStream in(std::vector<uint8_t>(data, data + size));
    GameData::TUnit unit;
    try {
        unit.LoadFromStream(in);
    } catch (const Platform::Exception&) {
        return 0;
    }
    Platform::MemoryStream out;
    unit.SaveToStream(out);
    out.SetPosition(0);
    GameData::TUnit again;
    again.LoadFromStream(out);
    if (again.Name != unit.Name || again.Effects.Count() != unit.Effects.Count()) __builtin_trap();
    return 0;
}
