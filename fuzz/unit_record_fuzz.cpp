// The unit record on hostile bytes: a bad prototype, after-effect count or string must raise,
// never read past the record or allocate what the file does not hold. A loaded unit saves and
// loads again.
#include <cstdint>
#include <vector>

#include "fuzz_unit_definitions.h"
#include "world/unit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzSupport::TUnitDefinitionsFixture definitions;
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
