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
namespace AIHandler {
int32_t TAIHandler::AddUnit(GameData::TUnit *) { return 1; }
bool TAIHandler::RemoveUnit(GameData::TUnit *, bool) { return true; }
} // namespace AIHandler
namespace GameData {
void TCity::AddUnit(TUnit *u, bool r, bool n, bool) {
  if (r)
    Scenario->RegisterUnit(u, n);
  u->Owner = this;
  UnitsInside.Add(u);
}
void TCity::ClearDefenderSlot(int s, bool, bool) {
  if (DefenderSlots[s])
    DefenderSlots[s]->Owner = nullptr;
  DefenderSlots[s] = nullptr;
}
bool TCity::HasDefenders() const {
  for (auto *u : DefenderSlots)
    if (u)
      return true;
  return false;
}
void TCity::RemoveAllUnits(bool) {}
void TCity::RemoveUnit(TUnit *, bool, bool) {}
void TCity::RemoveUnitForHireAt(int i, bool, bool) {
  UnitsForHire[i]->Owner = nullptr;
  UnitsForHire.Extract(i);
}
void TCity::RemoveUnitInsideAt(int i, bool, bool) {
  UnitsInside[i]->Owner = nullptr;
  UnitsInside.Extract(i);
}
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
void TPlayer::AddNotification(TNotification *n) { Notifications.Add(n); }
bool TPlayer::CanSee(const TMapObject *) const { return true; }
TGroup *TPlayer::GetActiveGroup() const { return GetSelectedGroup(); }
int32_t TPlayer::GetRelation(const TPlayer *o) const {
  if (!o)
    return 255;
  if (o == this)
    return 254;
  int i = Scenario->PlayerIndex(o);
  return i < 0 ? 255 : Relations[i];
}
int32_t TPlayer::GetRelationToCity(const TCity *c) const {
  return GetRelation(c && c->Owner < Scenario->Players.Count()
                         ? Scenario->Players[c->Owner]
                         : nullptr);
}
int32_t TPlayer::GetRelationToGroup(const TGroup *g) const {
  return GetRelation(g ? g->GetPlayer() : nullptr);
}
TCity *TPlayer::GetSelectedCity() const {
  return SelectedObject && SelectedObject->Kind == kMapObjectCity
             ? (TCity *)SelectedObject
             : nullptr;
}
TGroup *TPlayer::GetSelectedGroup() const {
  return SelectedObject && SelectedObject->Kind == kMapObjectGroup
             ? (TGroup *)SelectedObject
             : nullptr;
}
void TPlayer::PostAction(bool, const TPlayerAction &a) {
  Mailbox = a;
  Result = 0;
}
void TPlayer::PostResult(int32_t code) {
  TPlayerAction a{};
  a.Kind = paResult;
  a.Args[0] = code;
  PostAction(false, a);
}
void TPlayer::TakeAction(TPlayerAction &a) {
  a = Mailbox;
  Mailbox = TPlayerAction{};
}
void TPlayer::RecordSeenPrototypes() {}
void TPlayer::SelectObject(TMapObject *o) { SelectedObject = o; }
void TPlayer::SetResult(int32_t code) { Result = code; }
int32_t TPlayer::GetResult() { return Result; }
void TPlayer::UpdateDiscoveries(bool) {}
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
