/*
 * Builds, empties and takes down the state of one scenario, and answers small questions about it,
 * such as who the current player is and whether play has to wait. The weather particles are made
 * once in the constructor and only reset by Clear, so the same scenario object can be filled
 * again. Clear and the destructor both begin by ending the current player's worker thread, which
 * reads the state they are about to free.
 */
#include "world/scenario.h"

#include <cstring>

#include "world/spell.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "world/group.h"

namespace GameData {

namespace {

template <typename T>
void FillPool(Data::TDataList<T>& pool, int count) {
    pool.List().SetCapacity(count);
    for (int i = 0; i < count; ++i) pool.Add(new T());
}

// Resets the particles in place; the pool keeps its length.
template <typename T>
void FreeParticles(Data::TDataList<T>& pool) {
    for (T* p : pool) p->Clear();
}

}  // namespace

TScenario::TScenario(uint8_t constructionFlag, TComputerPlayerMaker makeComputerPlayer)
    : ConstructionFlag(constructionFlag),
      MakeComputerPlayer(makeComputerPlayer),
      ObjectSprites(std::make_unique<Gfx::TSpriteList>(Gfx::slLazy | Gfx::sfConvertToDisplay)),
      PlayerSprites(std::make_unique<Gfx::TSpriteList>(Gfx::slLazy | Gfx::sfConvertToDisplay)) {
    // The weather tile, when there is a display to make it on.
    CreateSurfaces();
    // The destructor does not run when a constructor throws, so the catch block does its own
    // clearing and then replaces whatever was thrown with one exception type. CreateSurfaces
    // stands outside, so its exceptions pass through unchanged.
    try {
        FillPool(RainDrops, kRainPoolSize);
        FillPool(SnowFlakes, kSnowPoolSize);
        FillPool(SandSeeds, kSandPoolSize);
        Background = std::make_unique<TBackground>(constructionFlag);
        ThumbNail = std::make_unique<Gfx::TSprite>(Gfx::sfConvertToDisplay);
    } catch (...) {
        GlobalAliases.Clear();
        Background.reset();
        ThumbNail.reset();
        throw Platform::Exception("Cannot construct TScenario object!");
    }
}

TScenario::~TScenario() {
    StopCurrentWorker();
    GlobalAliases.Clear();
    ReleaseSurfaces();
    // Groups and cities refer to the units, so the objects go first.
    Objects.Clear();
    delete CastingSpell;
    CastingSpell = nullptr;
    ReserveUnits.Clear();
    ConversationQueue.Clear();
}

void TScenario::StopCurrentWorker() {
    TPlayer* player = GetCurrentPlayer();
    if (!player || (player->Controller != kControllerComputer && player->Controller != kControllerRemote)) return;
    // The worker reads the scenario: it has to end before anything is freed.
    if (player->WorkerThread.joinable()) {
        // The flag goes up before the join, which blocks until the worker returns; in the other
        // order the worker would not yet have been told to stop.
        player->StopFlag = 1;
        player->WorkerThread.join();
    }
}

void TScenario::Clear() {
    // Has to come before CurrentPlayerIndex becomes -1 below: the worker is found through the
    // current player, and with no index it would be left running.
    StopCurrentWorker();
    Width = Height = 0;
    SavedHeights.clear();
    SavedCosts.clear();
    Heights.clear();
    Costs.clear();
    Occupancy.clear();
    RangeLayer.clear();
    CostMap.clear();
    Objects.Clear();
    // Nothing of the objects to come has been seen: the next draw asks them all.
    ObjectReach = -1;
    LastDrawnObjectChanges = ~uint64_t(0);
    LastInView.clear();
    ReserveUnits.Clear();
    Units.Clear();
    std::memset(Path, 0, sizeof Path);
    CurrentPlayerIndex = -1;
    Day = 0;
    FightRunning = false;
    FightOrdersAwaited = 0;
    CityScreenOpen = false;
    DoodlePrototypeFileName.clear();
    DoodlePrototypes.Clear();
    ObjectSpriteListName.clear();
    ObjectSprites->Clear();
    PlayerSpriteListName.clear();
    PlayerSprites->Clear();
    BackgroundFileName.clear();
    Background->Clear();
    ThumbNail->Clear();
    Players.Clear();
    ViewingPlayer = nullptr;
    NextObjectID = kFirstObjectID;
    Areas.Clear();
    // The queue holds plain pointers to conversations, so it is emptied before the conversations
    // themselves.
    ConversationQueue.Clear();
    Conversations.Clear();
    Quests.Clear();
    MissionLimits = 0;
    BackgroundSounds.Clear();
    MapMusic = SpareValue = FightMusic = FightMusic2 = 0;
    TickCounter = 0;
    DeadUnitsPending = false;
    WeatherKind = kWeatherNone;
    RainTarget = SnowTarget = SandTarget = 0;
    RainActive = SnowActive = SandActive = 0;
    FreeParticles(RainDrops);
    FreeParticles(SnowFlakes);
    FreeParticles(SandSeeds);
    GlobalAliases.Clear();
    RequiredUnitIDs.Clear();
    OfferedUnitIDs.Clear();
    TransferLimit = 0;
}

// After Clear the first ID is 1000, then 1001 and so on. Quest serials come from the same counter,
// so a quest given later has a higher serial.
int32_t TScenario::NewID() { return NextObjectID++; }

int32_t TScenario::PlayerIndex(const TPlayer* player) const {
    for (int i = 0; i < Players.Count(); ++i)
        if (Players[i] == player) return i;
    return -1;
}

TPlayer* TScenario::GetCurrentPlayer() const {
    // An index of -1 or one past the list gives null, which callers must expect.
    return CurrentPlayerIndex >= 0 && CurrentPlayerIndex < Players.Count() ? Players[CurrentPlayerIndex] : nullptr;
}

bool TScenario::IsBusy() const {
    TPlayer* player = GetCurrentPlayer();
    // Without a current player the scenario counts as busy.
    if (!player) return true;
    return player->GetResult() == arPending || DeadUnitsPending;
}

void TScenario::EndFight(TGroup* attacker, TGroup* defender) {
    if (attacker) attacker->InFight = 0;
    if (defender) defender->InFight = 0;
}

void TScenario::RefreshUnits() {
    for (TUnit* unit : Units) unit->ForgetSpellsAboveLevel();
}

void TScenario::SetCastingSpell(TSpell* spell) {
    // Setting the same spell again must return here; otherwise the delete below would free it and
    // the dead pointer would be stored. Passing null frees the current spell.
    if (spell == CastingSpell) return;
    delete CastingSpell;
    CastingSpell = spell;
}

int CompareDrawOrder(const TMapObject* a, const TMapObject* b) {
    if (a->DrawLayer != b->DrawLayer) return a->DrawLayer < b->DrawLayer ? -1 : 1;
    if (a->Y != b->Y) return a->Y < b->Y ? -1 : 1;
    // The signs are turned round for x: on the same layer and y, an object at x = 80 comes before
    // one at x = 40.
    if (a->X != b->X) return a->X > b->X ? -1 : 1;
    return 0;
}

}  // namespace GameData
