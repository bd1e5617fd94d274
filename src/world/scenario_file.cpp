/*
 * Reads a scenario from a stream and writes it back, field by field in a fixed order with no tags
 * between the parts. LoadFromStream and SaveToStream must therefore change together, since a value
 * added to one shifts whatever the other handles after it. Loading checks counts, ranges and cell
 * areas as it goes and throws on bad data, without rolling back what it has already filled in.
 * Terrain with the objects applied, occupancy and the pictures from the scenario archive are not
 * in the stream; they are rebuilt or opened during the load, each after the data it depends on.
 */
#include "world/scenario_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "definitions/archive_set.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "world/city.h"
#include "world/decoration.h"
#include "world/doodle.h"
#include "world/group.h"
#include "world/location.h"
#include "world/scenario.h"

namespace GameData {

using Data::CheckData;

namespace {

constexpr char kSignature[4] = {'S', 'C', 'E', 'N'};

// A name of the header: its NUL must lie within the first 13 bytes.
std::string ReadHeaderName(const char (&field)[kHeaderNameSize]) {
    const void* end = std::memchr(field, 0, kHeaderNameLength + 1);
    CheckData(end != nullptr);
    return std::string(field, static_cast<const char*>(end));
}

// Cuts a longer name to 12 characters. The zero fill leaves a NUL at byte 12 at the latest, which
// is what ReadHeaderName demands.
void WriteHeaderName(char (&field)[kHeaderNameSize], const std::string& name) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), kHeaderNameLength));
}

// A count of items of at least minimum bytes each, checked against what the stream still holds.
int32_t ReadCount(Platform::Stream& stream, int64_t minimum) {
    int32_t n = stream.ReadValue<int32_t>();
    // Dividing avoids the overflow that n * minimum could cause. With 100 bytes left and a minimum
    // of 14, 100 / 14 allows 7 items, and a count of 8 is refused before anything is allocated for
    // it.
    CheckData(n >= 0 && int64_t(n) <= stream.Remaining() / minimum);
    return n;
}

// Bytes that may hold a NUL (the briefing text).
std::string ReadRawString(Platform::Stream& stream) {
    int32_t n = ReadCount(stream, 1);
    std::string text(size_t(n), '\0');
    stream.ReadBuffer(text.data(), n);
    return text;
}

// The kind stored ahead of each record picks the class. The caller owns the new object, and an
// unknown kind is refused before anything is allocated.
TMapObject* NewObject(int16_t kind, TScenario* scenario) {
    switch (kind) {
        case kMapObjectDoodle: return new TDoodle(scenario);
        case kMapObjectGroup: return new TGroup(scenario);
        case kMapObjectBuilding: return new TBuilding(scenario);
        case kMapObjectDrawing: return new TDrawing(scenario);
        case kMapObjectCorpse: return new TCorpse(scenario);
        case kMapObjectCity: return new TCity(scenario);
        case kMapObjectAnimation: return new TAnimation(scenario);
        case kMapObjectNaturalCorpse: return new TNaturalCorpse(scenario);
        default: Data::RaiseInvalidData();
    }
}

// Reads one record of a list that the scenario owns; a failing record gives way to message.
template <typename T, typename Read>
void ReadOwned(T* object, Read read, const char* message) {
    // The guard deletes the object if read throws. After a good read it lets go, and the caller
    // must put the object in its list.
    std::unique_ptr<T> guard(object);
    try {
        read(*object);
    } catch (const std::exception&) {
        throw Platform::Exception(message);
    }
    guard.release();
}

// Both counts may run from 0 to size inclusive. They are not compared with each other, so active
// may exceed target.
void CheckPoolCounts(int32_t target, int32_t active, int size) {
    CheckData(target >= 0 && target <= size && active >= 0 && active <= size);
}

// Called here only for names that are not empty, so a scenario that names no archive files loads
// without an open archive.
Data::TArchive& ScenarioArchive() {
    if (!Data2::ScenarioArchive) throw Platform::Exception("The scenario archive is not open.");
    return *Data2::ScenarioArchive;
}

}  // namespace

TScenarioThumbNail::TScenarioThumbNail() : Picture(std::make_unique<Gfx::TSprite>(Gfx::sfConvertToDisplay)) {}
// Defined here because the header only declares TSprite, and unique_ptr needs the complete type to
// delete it.
TScenarioThumbNail::~TScenarioThumbNail() = default;

// The stream must stand just past the scenario's ID. On return it stands just past the picture,
// where LoadFromStream goes on reading.
void TScenarioThumbNail::Load(Platform::Stream& stream, TScenarioThumbNail& thumbNail) {
    TScenarioHeader& h = thumbNail.Header;
    uint8_t bytes[kScenarioHeaderSize];
    stream.ReadBuffer(bytes, sizeof bytes);
    // Field by field: the header's layout is the file's, whatever the compiler makes of the struct.
    auto take = [&bytes](auto& field, int offset) { std::memcpy(&field, bytes + offset, sizeof field); };
    // The offsets follow from the sizes: 4 + 2 + 2 bytes put the first name at 8, four names of 16
    // end at 72, and the remaining fields end at 92.
    take(h.Signature, 0);
    take(h.Width, 4);
    take(h.Height, 6);
    take(h.DoodlePrototypeFileName, 8);
    take(h.ObjectSpriteListName, 24);
    take(h.PlayerSpriteListName, 40);
    take(h.BackgroundFileName, 56);
    take(h.CurrentPlayerIndex, 72);
    take(h.Day, 74);
    take(h.Version, 76);
    take(h.StandAlone, 80);
    take(h.SecondHeaderValue, 84);
    take(h.Reserved, 88);
    // Checked before the version, so a stream that is no scenario fails as invalid data and not
    // with a misleading version message.
    CheckData(std::memcmp(h.Signature, kSignature, 4) == 0);
    if (h.Version != kScenarioVersion)
        throw Platform::Exception("Invalid version:" + std::to_string(h.Version) +
                                  " Current version is: " + std::to_string(kScenarioVersion));
    auto validSide = [](int16_t side) { return side > 0 && side <= kMaxMapSide && side % kMapSideMultiple == 0; };
    CheckData(validSide(h.Width) && validSide(h.Height));
    // The results are dropped; these four calls only make an unterminated name fail here, before
    // the description and picture are read.
    ReadHeaderName(h.DoodlePrototypeFileName);
    ReadHeaderName(h.ObjectSpriteListName);
    ReadHeaderName(h.PlayerSpriteListName);
    ReadHeaderName(h.BackgroundFileName);
    Data::ReadString(stream, thumbNail.Description);
    thumbNail.Picture->LoadFromStream(stream);
}

void TScenario::LoadFromStream(Platform::Stream& stream) {
    Clear();
    ID = stream.ReadValue<int32_t>();

    TScenarioThumbNail thumb;
    TScenarioThumbNail::Load(stream, thumb);
    const TScenarioHeader& h = thumb.Header;
    Width = h.Width;
    Height = h.Height;
    DoodlePrototypeFileName = ReadHeaderName(h.DoodlePrototypeFileName);
    ObjectSpriteListName = ReadHeaderName(h.ObjectSpriteListName);
    PlayerSpriteListName = ReadHeaderName(h.PlayerSpriteListName);
    BackgroundFileName = ReadHeaderName(h.BackgroundFileName);
    CurrentPlayerIndex = h.CurrentPlayerIndex;
    Day = h.Day;
    StandAlone = h.StandAlone;
    SecondHeaderValue = h.SecondHeaderValue;
    // No players exist yet; this is set again once the player list has been read.
    ViewingPlayer = nullptr;
    Description = thumb.Description;
    // Copied, because thumb and its picture are destroyed when this function ends.
    ThumbNail->Assign(*thumb.Picture);
    ThumbNail->MoveToSurface(false);

    NextObjectID = stream.ReadValue<int32_t>();
    ScrollX = stream.ReadValue<int32_t>();
    ScrollY = stream.ReadValue<int32_t>();
    ViewWidth = stream.ReadValue<int32_t>();
    ViewHeight = stream.ReadValue<int32_t>();
    BriefingText = ReadRawString(stream);
    // An entry takes at least 8 bytes: the 4-byte index and the 4-byte length of a string that may
    // be empty.
    for (int32_t i = 0, n = ReadCount(stream, 8); i < n; ++i) {
        int32_t index = stream.ReadValue<int32_t>();
        // Scripts index the globals with it.
        CheckData(index >= 0 && index < kScriptGlobals);
        GlobalAliases.Add(Data::ReadString(stream), index);
    }
    WeatherKind = stream.ReadValue<int32_t>();
    CheckData(WeatherKind >= kWeatherNone && WeatherKind <= kWeatherOverlay);
    RainTarget = stream.ReadValue<int32_t>();
    SnowTarget = stream.ReadValue<int32_t>();
    SandTarget = stream.ReadValue<int32_t>();
    RainActive = stream.ReadValue<int32_t>();
    SnowActive = stream.ReadValue<int32_t>();
    SandActive = stream.ReadValue<int32_t>();
    CheckPoolCounts(RainTarget, RainActive, kRainPoolSize);
    CheckPoolCounts(SnowTarget, SnowActive, kSnowPoolSize);
    CheckPoolCounts(SandTarget, SandActive, kSandPoolSize);
    RainDrops.LoadFromStream(stream);
    SnowFlakes.LoadFromStream(stream);
    SandSeeds.LoadFromStream(stream);

    LoadDoodlePrototypes();

    const size_t cells = size_t(Width) * size_t(Height);
    // Each cell takes 3 bytes, a 2-byte height and a 1-byte cost, so 10,000 cells need 30,000
    // bytes. Checking first keeps a short stream from causing the allocations below.
    CheckData(int64_t(cells) * 3 <= stream.Remaining());
    SavedHeights.resize(cells);
    SavedCosts.resize(cells);
    for (int16_t& height : SavedHeights) height = stream.ReadValue<int16_t>();
    stream.ReadBuffer(SavedCosts.data(), int64_t(cells));
    // The working layers get their size here but stay zero until RebuildTerrain copies the saved
    // ones into them.
    Heights.assign(cells, 0);
    Costs.assign(cells, 0);
    Occupancy.assign(cells, nullptr);

    // Must come before the reserve list, which stores only IDs and looks them up in Units.
    Units.LoadFromStream(stream);

    // Every object record holds at least its kind and the 12-byte base record.
    for (int32_t i = 0, n = ReadCount(stream, 14); i < n; ++i) {
        int16_t kind = stream.ReadValue<int16_t>();
        TMapObject* object = NewObject(kind, this);
        ReadOwned(object, [&stream](TMapObject& o) { o.LoadFromStream(stream); }, "Error loading object!");
        // Set after the record is read, so that nothing in the reading of a city can leave it on
        // another layer.
        if (kind == kMapObjectCity) object->DrawLayer = kCityDrawLayer;
        Objects.Add(object);
    }
    // The list is expected in drawing order already; a stream in any other order is refused, not
    // sorted.
    CheckData(Objects.IsSorted(CompareDrawOrder));
    for (TMapObject* object : Objects)
        if (object->Kind == kMapObjectGroup) CheckData(static_cast<TGroup*>(object)->Units[0] != nullptr);

    // Needs the complete object list, since it lets every object apply itself to the fresh copy of
    // the saved layers.
    RebuildTerrain();

    // Path has a fixed length, so no count precedes it in the stream.
    for (TField& step : Path) {
        step.Column = stream.ReadValue<int16_t>();
        step.Row = stream.ReadValue<int16_t>();
    }
    RangeLayer.assign(cells, 0);
    CostMap.assign(cells, 0);

    Areas.LoadFromStream(stream);

    for (int32_t i = 0, n = ReadCount(stream, 4); i < n; ++i) {
        // Relations are kept for five players only.
        CheckData(i < kMaxPlayers);
        auto* player = new TPlayer(this);
        ReadOwned(player, [&stream](TPlayer& p) { p.LoadFromStream(stream); }, "Error loading object!");
        Players.Add(player);
    }
    ViewingPlayer = GetCurrentPlayer();
    CheckData(Players.Count() >= kMinLoadedPlayers);
    // An index of -1 is valid and means that no player is current; the fog update at the end is
    // then skipped.
    CheckData(CurrentPlayerIndex >= -1 && CurrentPlayerIndex < Players.Count());
    // Waits for the areas, objects and players, all of which it walks, and runs before the fog
    // update.
    CheckCells();

    Conversations.LoadFromStream(stream);
    for (TConversation* c : Conversations) c->SetScenario(this);
    Quests.LoadFromStream(stream);
    for (TQuestObjective* q : Quests) q->SetScenario(this);

    for (int32_t i = 0, n = ReadCount(stream, 4); i < n; ++i) {
        TUnit* unit = Units.FindByID(stream.ReadValue<int32_t>());
        // ReserveUnits points to units that are also in Units; an ID found nowhere there makes the
        // data invalid.
        CheckData(unit != nullptr);
        ReserveUnits.Add(unit);
    }

    MissionLimits = stream.ReadValue<int32_t>();
    BackgroundSounds.LoadFromStream(stream);
    MapMusic = stream.ReadValue<int32_t>();
    SpareValue = stream.ReadValue<int32_t>();
    FightMusic = stream.ReadValue<int32_t>();
    FightMusic2 = stream.ReadValue<int32_t>();
    FightBackgrounds.LoadFromStream(stream);
    for (int32_t& global : GlobalVariables) global = stream.ReadValue<int32_t>();
    RequiredUnitIDs.LoadFromStream(stream);
    OfferedUnitIDs.LoadFromStream(stream);
    TransferLimit = stream.ReadValue<int32_t>();
    // Runs once units, objects and quests are loaded, because it scans all three for the highest
    // ID.
    RaiseNextObjectID();

    LoadPlayerSprites();
    LoadBackground();
    // Needs the players as well as the objects: which groups are stamped depends on the current
    // player.
    RebuildOccupancy();
    if (CurrentPlayerIndex >= 0) UpdatePlayerFog(GetCurrentPlayer());
    RepairOwnership();
}

void TScenario::SaveToStream(Platform::Stream& stream) const {
    stream.WriteValue<int32_t>(ID);
    // Starts as zeros, so the reserved bytes 88 to 91, which no put call fills, are written as
    // zeros.
    uint8_t bytes[kScenarioHeaderSize] = {};
    TScenarioHeader h{};
    std::memcpy(h.Signature, kSignature, 4);
    WriteHeaderName(h.DoodlePrototypeFileName, DoodlePrototypeFileName);
    WriteHeaderName(h.ObjectSpriteListName, ObjectSpriteListName);
    WriteHeaderName(h.PlayerSpriteListName, PlayerSpriteListName);
    WriteHeaderName(h.BackgroundFileName, BackgroundFileName);
    auto put = [&bytes](const auto& field, int offset) { std::memcpy(bytes + offset, &field, sizeof field); };
    put(h.Signature, 0);
    // put copies as many bytes as the member has, so these members must keep the sizes of the
    // header fields. A 4-byte Day at 74 would run into the version at 76.
    put(Width, 4);
    put(Height, 6);
    put(h.DoodlePrototypeFileName, 8);
    put(h.ObjectSpriteListName, 24);
    put(h.PlayerSpriteListName, 40);
    put(h.BackgroundFileName, 56);
    put(CurrentPlayerIndex, 72);
    put(Day, 74);
    put(kScenarioVersion, 76);
    put(StandAlone, 80);
    put(SecondHeaderValue, 84);
    stream.WriteBuffer(bytes, sizeof bytes);
    Data::WriteString(stream, Description);
    ThumbNail->SaveToStream(stream);

    stream.WriteValue<int32_t>(NextObjectID);
    stream.WriteValue<int32_t>(ScrollX);
    stream.WriteValue<int32_t>(ScrollY);
    stream.WriteValue<int32_t>(ViewWidth);
    stream.WriteValue<int32_t>(ViewHeight);
    Data::WriteString(stream, BriefingText);
    stream.WriteValue<int32_t>(GlobalAliases.Count());
    for (const TAlias& alias : GlobalAliases.Items) {
        stream.WriteValue<int32_t>(alias.Index);
        Data::WriteString(stream, alias.Name);
    }
    stream.WriteValue<int32_t>(WeatherKind);
    // The three targets come first and then the three active counts, the order in which loading
    // reads them.
    for (int32_t v : {RainTarget, SnowTarget, SandTarget, RainActive, SnowActive, SandActive})
        stream.WriteValue<int32_t>(v);
    RainDrops.SaveToStream(stream);
    SnowFlakes.SaveToStream(stream);
    SandSeeds.SaveToStream(stream);

    // The saved layers are written, not Heights and Costs, which already contain the effect of the
    // objects. Loading applies the objects again, so writing the working layers would count them
    // twice.
    for (int16_t height : SavedHeights) stream.WriteValue<int16_t>(height);
    if (!SavedCosts.empty()) stream.WriteBuffer(SavedCosts.data(), int64_t(SavedCosts.size()));

    Units.SaveToStream(stream);
    stream.WriteValue<int32_t>(Objects.Count());
    for (const TMapObject* object : Objects) {
        stream.WriteValue<int16_t>(object->Kind);
        object->SaveToStream(stream);
    }
    for (const TField& step : Path) {
        stream.WriteValue<int16_t>(step.Column);
        stream.WriteValue<int16_t>(step.Row);
    }
    Areas.SaveToStream(stream);
    stream.WriteValue<int32_t>(Players.Count());
    for (const TPlayer* player : Players) player->SaveToStream(stream);
    Conversations.SaveToStream(stream);
    Quests.SaveToStream(stream);
    stream.WriteValue<int32_t>(ReserveUnits.Count());
    // Only the ID is stored; the unit itself was written with Units.
    for (const TUnit* unit : ReserveUnits) stream.WriteValue<int32_t>(unit->ID);

    stream.WriteValue<int32_t>(MissionLimits);
    BackgroundSounds.SaveToStream(stream);
    for (int32_t v : {MapMusic, SpareValue, FightMusic, FightMusic2}) stream.WriteValue<int32_t>(v);
    FightBackgrounds.SaveToStream(stream);
    for (int32_t global : GlobalVariables) stream.WriteValue<int32_t>(global);
    RequiredUnitIDs.SaveToStream(stream);
    OfferedUnitIDs.SaveToStream(stream);
    stream.WriteValue<int32_t>(TransferLimit);
}

// Areas name cells by index into the map's layers and the fogs: a cell off the map would be
// written or read outside them.
void TScenario::CheckCells() const {
    auto within = [this](const TArea& area) { CheckData(area.LiesWithin(Width, Height)); };
    for (const TArea* area : Areas) within(*area);
    for (const TMapObject* object : Objects) {
        // The cast below is valid only for these two kinds, and other objects have no such cells
        // to check.
        if (object->Kind != kMapObjectBuilding && object->Kind != kMapObjectCity) continue;
        auto* location = static_cast<const TLocation*>(object);
        within(*location->OwnCells);
        within(*location->EntryCells);
        within(*location->VisibilityArea);
        if (object->Kind == kMapObjectCity) within(*static_cast<const TCity*>(object)->ExtraArea);
    }
    for (const TPlayer* player : Players) within(*player->ArrivalArea);
}

// A stored next ID at or below an ID in use would hand that ID out again.
void TScenario::RaiseNextObjectID() {
    // Kept in 64 bits so that the comparison and the addition below cannot overflow. Starting at 0
    // also means that negative IDs never count.
    int64_t highest = 0;
    for (const TUnit* unit : Units) highest = std::max<int64_t>(highest, unit->ID);
    for (const TMapObject* object : Objects) {
        highest = std::max<int64_t>(highest, object->ID);
        if (object->Kind == kMapObjectCity)
            for (const auto& merchant : static_cast<const TCity*>(object)->Merchants)
                highest = std::max<int64_t>(highest, merchant->ID);
    }
    // Quest serials are drawn into the same maximum, so a new ID cannot repeat one of them either.
    for (const TQuestObjective* quest : Quests) highest = std::max<int64_t>(highest, quest->Serial);
    if (highest >= NextObjectID) {
        // With a stored next ID of 40 and a highest of 57 the next becomes 58, while a stored 60
        // would stay. A highest of INT32_MAX leaves no number to follow it and is refused.
        CheckData(highest < INT32_MAX);
        NextObjectID = int32_t(highest + 1);
    }
}

void TScenario::LoadDoodlePrototypes() {
    // Both are emptied first, so a scenario with empty names keeps nothing from the one loaded
    // before. The two names are independent: without a sprite list the prototypes are still read.
    ObjectSprites->Clear();
    DoodlePrototypes.Clear();
    if (!ObjectSpriteListName.empty()) ObjectSprites->Open(ScenarioArchive(), ObjectSpriteListName);
    if (DoodlePrototypeFileName.empty()) return;
    std::unique_ptr<Platform::Stream> stream(ScenarioArchive().Open(DoodlePrototypeFileName));
    ReadDoodlePrototypes(*stream, DoodlePrototypes);
}

void TScenario::LoadPlayerSprites() {
    PlayerSprites->Clear();
    if (PlayerSpriteListName.empty()) return;
    PlayerSprites->Open(ScenarioArchive(), PlayerSpriteListName);
    for (const TPlayer* player : Players) {
        // A key of 0 means the player has no picture to preload.
        if (player->PictureKey == 0) continue;
        PlayerSprites->Preload(uint32_t(player->PictureKey));
        if (Gfx::TSprite* picture = PlayerSprites->GetLoaded(uint32_t(player->PictureKey)))
            picture->MoveToSurface(true);
    }
}

void TScenario::LoadBackground() {
    if (BackgroundFileName.empty()) {
        Background->Clear();
        return;
    }
    Background->LoadFromArchive(ScenarioArchive(), BackgroundFileName);
    // A picture of more tiles than the map would be drawn and held for nothing.
    int32_t across = (Width * 40 + kBackgroundTileSize - 1) / kBackgroundTileSize;
    // Both divisions round up, so a partly covered last tile counts: a length of 800 with tiles of
    // 300 gives 1099 / 300 = 3.
    int32_t down = (Height * 40 + kBackgroundTileSize - 1) / kBackgroundTileSize;
    if (Background->TilesAcross > across || Background->TilesDown > down) {
        // Cleared before the throw, so the refused picture is not kept.
        Background->Clear();
        Data::RaiseInvalidData();
    }
}

}  // namespace GameData
