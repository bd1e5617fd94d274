// TScenario: the whole state of one scenario map while it is played: its size and cell layers,
// every map object, unit and player, the conversations and quests, the areas, the script
// variables, the weather, the camera and what is carried between campaign missions. Scenario
// files and the state part of saved games are read into it and written from it.
//
// Its operations live in several files: construction and identity (scenario.cpp), the file
// (scenario_file.cpp), the registries (scenario_registries.cpp), the weather (weather.cpp), the
// tick (scenario_tick.cpp), drawing and the camera (map_view.cpp), object and unit management
// (object_management.cpp) and path-finding (pathfinding.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "definitions/screen_size.h"
#include "foundation/containers.h"
#include "foundation/data_object.h"
#include "platform/pixel_format.h"
#include "world/conversation.h"
#include "world/quest_objective.h"
#include "world/alias_list.h"
#include "world/area.h"
#include "world/background.h"
#include "world/computer_player.h"
#include "world/doodle.h"
#include "world/map_object.h"
#include "world/object_places.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/weather.h"

namespace Gfx {
class TSprite;
class TSpriteList;
}  // namespace Gfx
namespace Platform {
class Surface;
}

namespace GameData {

class TGroup;
class TCity;
class TBuilding;
class TLocation;
class TSpell;
class TFog;

constexpr int32_t kFirstObjectID = 1000;
constexpr int kPathLength = 256;
constexpr int kScriptGlobals = 1024;
constexpr int32_t kRangeUnreachable = 255;
// The range fill stops at this many movement points.
constexpr int32_t kRangeLimit = 200;
// Width of the side panel to the right of the map view.
constexpr int32_t kSidePanelWidth = 230;

// Layer flags of TScenario::Draw.
constexpr uint32_t kDrawBackground = 0x1;
constexpr uint32_t kDrawObjects = 0x2;
constexpr uint32_t kDrawAll = 0xFFFF;
// With the objects, the viewing player's fog and its edges go onto the kept surface too, where
// only what changed is drawn again; for when nothing that lies under the fog is drawn over the
// kept surface (see FogFitsKeptSurface).
constexpr uint32_t kDrawFog = 0x10000;

class TScenario : public Data::TDataObject {
public:
    // Every player made in this scenario gets its brain from makeComputerPlayer.
    TScenario(uint8_t constructionFlag, TComputerPlayerMaker makeComputerPlayer);
    ~TScenario() override;
    TScenario(const TScenario&) = delete;
    TScenario& operator=(const TScenario&) = delete;

    uint8_t ConstructionFlag;
    const TComputerPlayerMaker MakeComputerPlayer;
    int32_t NextObjectID = kFirstObjectID;
    int16_t Width = 0;
    int16_t Height = 0;
    std::string Description;
    std::string ObjectSpriteListName;
    std::string DoodlePrototypeFileName;
    std::string PlayerSpriteListName;
    std::string BackgroundFileName;
    std::unique_ptr<TBackground> Background;
    std::unique_ptr<Gfx::TSprite> ThumbNail;
    std::vector<int16_t> SavedHeights;
    std::vector<uint8_t> SavedCosts;
    std::vector<int16_t> Heights;
    std::vector<uint8_t> Costs;
    std::vector<TGroup*> Occupancy;  // not owned
    Data::TObjectList<TMapObject> Objects{true};  // in draw order
    Data::TObjectList<TMapObject> PendingObjects{false};
    Data::TDataList<TUnit> Units{true};
    Data::TDataList<TConversation> Conversations{true};
    Data::TDataList<TQuestObjective> Quests{true};
    std::vector<uint8_t> RangeLayer;
    std::vector<int32_t> CostMap;
    TField Path[kPathLength] = {};
    TPlayer* ViewingPlayer = nullptr;  // null: everything is shown
    int16_t CurrentPlayerIndex = -1;
    int16_t Day = 0;
    Data::TObjectList<TPlayer> Players{true};
    int32_t LastScrollX = 0, LastScrollY = 0;
    Platform::TRect LastClipRect;
    uint32_t LastDrawFlags = 0;
    // The kept surface is a ring: the view's top-left corner lies this far into the last clip
    // rectangle, and what passes its right or bottom edge goes on at its left or top. A scroll
    // moves the corner instead of the pixels; a full drawing puts it back at the clip's corner.
    int32_t KeptOriginX = 0, KeptOriginY = 0;
    // Counts the draws; an object drawn within the view stores the count (TMapObject::DrawnSerial).
    uint32_t DrawSerial = 0;
    // The farthest any drawn extent asked by Draw reached from its object's position (none yet:
    // -1), and the list's change count at the last draw. A draw does not visit objects standing
    // farther than this and a wide margin from the view, found by their places; the first draw
    // and one after the list changed visit them all.
    int32_t ObjectReach = -1;
    uint64_t LastDrawnObjectChanges = ~uint64_t(0);
    // The objects by place, and the count of coordinate writes at the last draw.
    TObjectPlaces ObjectPlaces;
    uint64_t WritesAtLastDraw = ~uint64_t(0);
    // The indices in the list of the objects drawn within the view by the last draw and by the
    // one under way, and the bits of those a draw visits.
    std::vector<uint32_t> LastInView, InView;
    std::vector<uint64_t> VisitMarks;
    // The objects that draw a selection overlay, in draw order, as they were at the list's
    // change count OverlayObjectsTakenAt.
    std::vector<TMapObject*> OverlayObjects;
    uint64_t OverlayObjectsTakenAt = ~uint64_t(0);
    // Work lists of Draw: the objects that may draw in the view, in drawing order, with their
    // drawn extents.
    std::vector<TMapObject*> ViewObjects;
    std::vector<Platform::TRect> ViewExtents;
    std::vector<TMapObject*> PartObjects;  // of them, those that reach the part being drawn
    // The fog on the kept surface as it was last drawn there (none: null).
    const TFog* LastDrawnFog = nullptr;
    std::vector<uint8_t> LastDrawnFogCells;
    std::shared_ptr<Platform::Surface> WeatherSurface;
    Data::TDataList<TRainDrop> RainDrops{false};  // particles store no ID: kept in stored order
    Data::TDataList<TSnowFlake> SnowFlakes{false};
    Data::TDataList<TSandSeed> SandSeeds{false};
    int32_t RainTarget = 0, SnowTarget = 0, SandTarget = 0;
    int32_t RainActive = 0, SnowActive = 0, SandActive = 0;
    int32_t WeatherKind = kWeatherNone;
    TSpell* CastingSpell = nullptr;  // owned while set
    int32_t GlobalVariables[kScriptGlobals] = {};
    TAliasList GlobalAliases;
    Data::TDataList<TArea> Areas{true};
    Data::TObjectList<TUnit> ReserveUnits{false};
    // While a fight is fought, on the screen or quick; a remote player's worker reads it too.
    std::atomic<bool> FightRunning{false};
    // The network player whose fight orders the running fight waits for now (this machine's own
    // for a side whose orders are given here), 0 while it waits for none. The session keeps it on
    // the main thread; a remote player's worker reads it before it takes fight orders.
    std::atomic<uint32_t> FightOrdersAwaited{0};
    std::atomic<bool> DeadUnitsPending{false};  // also read by a waiting worker thread
    bool CityScreenOpen = false;
    int32_t MissionLimits = 0;
    Data::TDynamicArray<int32_t> BackgroundSounds;
    int32_t MapMusic = 0;
    int32_t SpareValue = 0;
    int32_t FightMusic = 0;
    int32_t FightMusic2 = 0;
    Data::TDynamicArray<int32_t> FightBackgrounds;
    int32_t ScrollX = 0, ScrollY = 0;
    int32_t ViewWidth = kScreenWidth, ViewHeight = kScreenHeight;
    int32_t ScrollTargetX = 0, ScrollTargetY = 0;
    int32_t ScrollStepsLeft = 0;
    std::string BriefingText;
    uint32_t LocalNetworkPlayer = 0;
    uint32_t ActionSequence = 0;
    Data::TDynamicArray<int32_t> RequiredUnitIDs;
    Data::TDynamicArray<int32_t> OfferedUnitIDs;
    int32_t TransferLimit = 0;
    uint32_t StandAlone = 0;
    uint32_t SecondHeaderValue = 0;
    int32_t TickCounter = 0;
    std::atomic<bool> ConnectionLost{false};
    Data::TDynamicArray<TConversation*> ConversationQueue;
    Data::TDynamicArray<TDoodlePrototype> DoodlePrototypes;
    std::unique_ptr<Gfx::TSpriteList> ObjectSprites;
    std::unique_ptr<Gfx::TSpriteList> PlayerSprites;
    bool NoAnimationRunning = true;
    // The main thread holds it while it ticks and draws the scenario, a computer player's worker
    // while it reads the scenario (TWorldReader): the worker never reads a world in change.
    std::recursive_mutex WorldLock;

    int CellIndex(int32_t column, int32_t row) const { return row * Width + column; }
    bool IsOnMap(int32_t column, int32_t row) const {
        return column >= 0 && row >= 0 && column < Width && row < Height;
    }

    // Construction and identity (scenario.cpp).
    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    int32_t NewID();
    int32_t PlayerIndex(const TPlayer* player) const;
    TPlayer* GetCurrentPlayer() const;
    bool IsBusy() const;
    void EndFight(TGroup* attacker, TGroup* defender);
    void RefreshUnits();
    void AfterLoad() {}
    void AfterSave() {}
    void SetCastingSpell(TSpell* spell);

    // The file (scenario_file.cpp).
    void LoadDoodlePrototypes();
    void LoadPlayerSprites();
    void LoadBackground();

    // Registries (scenario_registries.cpp).
    TConversation* FindConversation(int32_t playerIndex, int32_t triggerType, int32_t key, int32_t filter) const;
    bool TriggerConversations(int32_t playerIndex, int32_t triggerType, int32_t key);
    void QueueConversation(TConversation* conversation);
    TConversation* PopConversation();
    int32_t FindGlobalAlias(const std::string& name) const;
    TUnit* FindUnitByID(int32_t id) const;
    void SaveConversations(Platform::Stream& stream) const;
    void SaveQuests(Platform::Stream& stream) const;

    // Weather (weather.cpp).
    void SetWeather(int32_t kind);
    void StepRain();
    void StepSnow();
    void StepSand();
    void DrawRain();
    void DrawSnow();
    void DrawSand();
    void UpdateWeatherSound();

    // Tick and new day (scenario_tick.cpp).
    void Tick();
    void NewDay();
    void CheckDeadUnits();
    void RemoveDeadUnits();
    void RebuildTerrain();
    void RebuildOccupancy();
    int UnitSlotByID(const TGroup* group, const TUnit* unit) const;

    // Camera and drawing (map_view.cpp).
    void ScrollTo(int32_t x, int32_t y, int32_t steps);
    void JumpTo(int32_t x, int32_t y);
    void StepScroll();
    void ClampScroll(int32_t& x, int32_t& y) const;
    void Draw(Platform::Surface* surface, int32_t x, bool force, uint32_t layers, const Platform::TRect& clip,
              int32_t y);
    // Copies the view kept on `kept` (drawn by Draw with `clip`) into `to` of target as a plain
    // picture, in up to four pieces when the ring's corner is not at the clip's. Every reader of
    // the kept surface goes through here.
    void CopyKeptView(Platform::Surface* target, const Platform::TRect& to, Platform::Surface* kept,
                      const Platform::TRect& clip);
    // The layers within clip drawn anew on a surface of its own (a picture of the map, not the
    // kept surface): what a full Draw gives, leaving the kept surface's state alone.
    void DrawPicture(Platform::Surface* surface, int32_t x, uint32_t layers, const Platform::TRect& clip, int32_t y);
    // The layers within clip; of the objects only those listed.
    void DrawObjects(Platform::Surface* surface, int32_t x, uint32_t layers, const Platform::TRect& clip, int32_t y,
                     const std::vector<TMapObject*>& objects);
    void DrawMapObjects(Platform::Surface* surface, int32_t x, const Platform::TRect& clip, int32_t y,
                        const std::vector<TMapObject*>& objects);
    // The viewing player's fog edges within clip (the player must have a fog).
    void DrawFogTiles(Platform::Surface* surface, int32_t x, const Platform::TRect& clip, int32_t y);
    // One part of the kept view drawn again: the part of clip given as if the ring's corner were
    // at the clip's (view coordinates), drawn at its places on the ring.
    void DrawPart(Platform::Surface* surface, int32_t x, uint32_t layers, const Platform::TRect& clip, int32_t y,
                  const Platform::TRect& part);
    void DrawGroundMarkers(Platform::Surface* surface, int32_t x, const Platform::TRect& clip, int32_t y,
                           const std::vector<TMapObject*>& objects);
    void DrawSelectionOverlays(Platform::Surface* surface, int32_t x, const Platform::TRect& clip, int32_t y);
    void DrawCastingSpell(Platform::Surface* surface, int32_t x, const Platform::TRect& clip, int32_t y);
    void DrawWeather(Platform::Surface* surface, int32_t x, const Platform::TRect& clip, int32_t y);
    void DrawFog(Platform::Surface* surface, int32_t x, const Platform::TRect& clip, int32_t y);
    // Whether the fog may be drawn with the objects (kDrawFog): no spell being cast and no weather,
    // which are drawn between the map and the fog.
    bool FogFitsKeptSurface() const;
    void ReleaseSurfaces();
    void CreateSurfaces();
    void RestoreSurfaces();

    // Map objects and units (object_management.cpp).
    void AddObject(TMapObject* object);
    void AddObjectDeferred(TMapObject* object);
    void RemoveObject(int index, bool notify);
    void DeleteObject(TMapObject* object, bool notify);
    void MoveObject(int index, int32_t x, int32_t y);
    TMapObject* FindObjectByID(int32_t id) const;
    TGroup* FindGroupByID(int32_t id) const;
    TCity* FindCityByID(int32_t id) const;
    TBuilding* FindBuildingByID(int32_t id) const;
    int ObjectAtPixel(int32_t x, int32_t y) const;
    int ObjectAtCellCentre(int32_t column, int32_t row) const;
    int PickObjectAt(int32_t x, int32_t y) const;
    TGroup* GroupAtCell(int32_t column, int32_t row, const TGroup* excluded) const;
    TGroup* FindGroupAt(int32_t column, int32_t row, const TMapObject* excluded) const;
    bool IsCellFree(int32_t column, int32_t row) const;
    void RegisterUnit(TUnit* unit, bool newID);
    void DeleteUnitAt(int index);
    void DeleteUnit(TUnit* unit);
    void DetachUnit(TUnit* unit);
    void DetachReserveUnit(TUnit* unit);
    void PlaceUnit(TUnit* unit, int32_t x, int32_t y, int32_t playerIndex, bool registerUnit, bool newID,
                   bool notify);
    void RemoveUnit(TUnit* unit, bool deleteUnit, bool notify);
    bool IsCityGroupUnit(const TUnit* unit) const;
    bool RepairOwnership();
    void UpdatePlayerFog(TPlayer* player);
    void UpdatePlayerFogAt(int32_t playerIndex);
    void UpdateAllFog();
    void ResetFog();
    void NotifyNearbyPlayers(int32_t radius, int32_t parameter, int32_t unitID, int32_t column, int32_t row,
                             int32_t centreColumn, int32_t centreRow);
    bool CanCastMapSpell(int32_t slot, int32_t spellID, int32_t column, int32_t row) const;

    // Movement costs and path-finding (pathfinding.cpp).
    int32_t StepCost(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow) const;
    int32_t StepCostFor(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow,
                        const TPlayer* player) const;
    bool CanClimb(int32_t column, int32_t row, int32_t toColumn, int32_t toRow) const;
    bool IsInRange(int32_t column, int32_t row) const;
    bool IsObjectInRange(const TMapObject* object) const;
    bool IsCityCell(int32_t column, int32_t row) const;
    int32_t GetCost(int32_t column, int32_t row) const;
    void ComputeRange(int32_t column, int32_t row, const TGroup* group);
    void ComputeRangeFromArea(const TArea& area, const TLocation* location, const TGroup* group);
    int BuildPath(int32_t column, int32_t row, const TGroup* group);
    int BuildPathBetween(int32_t startColumn, int32_t startRow, int32_t column, int32_t row, const TGroup* group);
    bool FindReachableCellOnPath(int32_t column, int32_t row, const TGroup* group, int32_t& outColumn,
                                 int32_t& outRow) const;
    void ComputeCostMap(int32_t column, int32_t row, int32_t limit, const TPlayer* player);
    int32_t GetPathCost(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow, int32_t limit,
                        const TPlayer* player);
    bool FindReachableCellTowards(int32_t& column, int32_t& row);
    // The same search with a cost buffer of the caller's: a computer player's worker keeps its own
    // and so never writes the scenario's layers.
    bool FindReachableCellTowards(int32_t& column, int32_t& row, std::vector<int32_t>& costs) const;
    bool FindNearestReachableCell(int32_t& column, int32_t& row) const;
    bool FindNearestFreeCell(int32_t& column, int32_t& row) const;
    bool FindApproachCell(const TGroup* target, const TGroup* mover, int32_t& column, int32_t& row) const;
    bool CanApproachGroup(const TGroup* target, const TGroup* mover) const;
    bool FindEntryCell(const TLocation* location, const TGroup* mover, int32_t& column, int32_t& row) const;
    bool CanEnterLocation(const TLocation* location, const TGroup* mover) const;
    bool CanPlaceUnitAt(const TUnit* unit, int32_t playerIndex, int32_t column, int32_t row, bool join) const;
    void PlaceNewUnit(int32_t playerIndex, int32_t column, int32_t row, TUnit* unit, bool registerUnit,
                      bool newID, bool notify, bool join);
    void PlaceUnitInArea(TUnit* unit, int32_t playerIndex, const TArea& area, bool registerUnit, bool newID,
                         bool notify, bool join);

    // Map spells (map_spell_*.cpp). The caster is the unit in that slot of the current
    // player's active group.
    void ApplySpell(int32_t casterSlot, int32_t spellID, int32_t column, int32_t row);
    // The computer players' estimates (map_spell_estimates.cpp), on their worker while it
    // reads the world. Whether the spell cast by that caster at the cell would change anything;
    // reads only.
    bool SpellWouldAffect(int32_t casterSlot, int32_t spellID, int32_t column, int32_t row) const;
    // The damage part of the spell applied to the given copies of the caster and of the target
    // group (the caller makes and deletes them; they stay out of the scenario). Draws only on
    // the computer players' generator.
    void SimulateSpell(TUnit* caster, int32_t spellID, TGroup* target);

private:
    void StopCurrentWorker();
    void CheckCells() const;
    void RaiseNextObjectID();
};

// The cost-map fill of ComputeCostMap into a buffer of the caller's.
void FillCostMap(const TScenario& scenario, std::vector<int32_t>& costs, int32_t column, int32_t row,
                 int32_t limit);

// Comparison of the draw order: layer ascending, then y ascending, then x descending.
int CompareDrawOrder(const TMapObject* a, const TMapObject* b);

}  // namespace GameData
