#include "world/services_unit_world.h"

namespace GameData {

namespace {

// Units off the map: no owner is ever set, so only the settings are asked for.
class TNoWorld : public TUnitWorld {
public:
    int16_t GetKind(const TMapObject&) override { return 0; }
    TGroup* AsGroup(TMapObject&) override { return nullptr; }
    TCity* AsCity(TMapObject&) override { return nullptr; }
    TPlayer* GetGroupPlayer(TGroup&) override { return nullptr; }
    int32_t GetDeploymentState(TGroup&) override { return 0; }
    int GetGroupUnits(TGroup&, TUnit*[3]) override { return 0; }
    TPlayer* GetCityUnitOwner(TCity&, const TUnit&) override { return nullptr; }
    bool IsUnitForHire(TCity&, const TUnit&) override { return false; }
    bool HasNoScreen(TCity&) override { return false; }
    int32_t GetControllerType(TPlayer&) override { return 0; }
    int32_t GetRelation(TPlayer&, int32_t) override { return 0; }
    bool IsStandAlone(TPlayer&) override { return true; }
    int32_t GetLevelCap(TPlayer&) override { return 0; }
    int32_t GetDifficulty() override { return 1; }
    void RemoveFromScenario(TUnit&) override {}
};

TNoWorld noWorld;
TUnitWorld* installed = nullptr;

}  // namespace

TUnitWorld& UnitWorld() { return installed ? *installed : noWorld; }
void SetUnitWorld(TUnitWorld* world) { installed = world; }

}  // namespace GameData
