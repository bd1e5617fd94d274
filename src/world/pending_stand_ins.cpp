// Stand-ins for operations that other parts of the world define, so that
// groups, their orders and path-finding link and run before those parts stand.
// Each follows its owner's rule in the least form. Delete a function here as
// soon as its owner defines it (the linker then reports it twice).
#include "ai/ai_handler.h"
#include "world/city.h"
#include "world/fog.h"
#include "world/group.h"
#include "world/player.h"
#include "world/scenario.h"
#include "world/unit.h"
namespace GameData {
bool TFog::IsAreaExplored(const TArea &) const { return true; }
void TFog::RevealArea(const TArea &, uint8_t) {}
void TFog::DrawMinimap() {}
void TFog::DropSightSources() {}
void TFog::GatherSightSources() {}
uint8_t TFog::GetCell(int32_t c, int32_t r, uint8_t d) const {
  if (c < 0 || r < 0 || c >= Width || r >= Height || Cells.empty())
    return d;
  return Cells[r * Width + c];
}
void TFog::Recompute() {}
void TFog::ResetCells() {}
void TScenario::RebuildTerrain() {
  Heights = SavedHeights;
  Costs = SavedCosts;
  for (TMapObject *o : Objects)
    o->ApplyToMap();
}
void TScenario::RebuildOccupancy() {
  if (!GetCurrentPlayer())
    return;
  std::fill(Occupancy.begin(), Occupancy.end(), nullptr);
  for (TMapObject *o : Objects)
    if (o->Kind == kMapObjectGroup) {
      auto *g = (TGroup *)o;
      if (GetCurrentPlayer()->GetRelationToGroup(g) == 254 || g->SeenMark)
        g->StampOccupancy();
    }
}
} // namespace GameData
