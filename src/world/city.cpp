// The city: construction, its record, its queries, and how it draws itself on the map.
#include "world/city.h"

#include <string>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "engine/sprite.h"
#include "platform/bitmap.h"
#include "world/group.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "world/unit.h"
#include "world/unit_globals.h"

namespace GameData {

namespace {

// Interface sprites: the selection corners and the first flag (five owner colours per type).
constexpr int kFirstCornerSprite = 1;
constexpr int kFirstFlagSprite = 1112;
constexpr int kFlagTypes = 4;

const char* const kDefendersCaption = "Obrancovia";

// Ends the load when the ID is unknown or there is no scenario at all. The loader writes to the
// result without a test, so it relies on never getting null back.
TUnit* FindUnit(const TScenario* scenario, int32_t id) {
    TUnit* unit = scenario ? scenario->Units.FindByID(id) : nullptr;
    // A city that names a unit the scenario does not hold is damaged.
    if (!unit) Data::RaiseInvalidData();
    return unit;
}

// Each entry counted here takes at least four bytes of the record, so a count above a quarter of
// what remains cannot be true: with 40 bytes left, 10 passes and 11 is refused. The test comes
// before anything is sized by the count.
int32_t ReadCount(Platform::Stream& stream) {
    int32_t n = stream.ReadValue<int32_t>();
    Data::CheckData(n >= 0 && int64_t(n) <= stream.Remaining() / 4);
    return n;
}

// Null when the global data is not there or the position lies outside the table. The callers then
// leave that sprite out.
Gfx::TSprite* InterfaceSprite(int position) {
    Data2::TGlobalData* global = Data2::GlobalData;
    if (!global || position < 0 || position >= Data2::kInterfaceSprites) return nullptr;
    return global->InterfaceSprites[position];
}

}  // namespace

// The groups, the extra area and the merchants are created here and afterwards only cleared or
// loaded, so the other methods use them without a null test.
TCity::TCity(TScenario* scenario)
    : TLocation(scenario),
      FightGroup(std::make_unique<TGroup>(scenario)),
      StandingGroup(std::make_unique<TGroup>(scenario)),
      ExtraArea(std::make_unique<TArea>()) {
    Kind = kMapObjectCity;
    DrawLayer = kCityDrawLayer;
    DisplayName = "Mesto";
    // One row of slots, to agree with the initial DefenderRows of 1.
    DefenderSlots.SetLength(kGroupSlots);
    // The order is part of the record: loading reads no merchant type, it lets whichever object
    // stands at each index read its own part. Swapping two entries would give a merchant another
    // one's data.
    Merchants[0] = std::make_unique<TInnkeeperMerchant>();
    Merchants[1] = std::make_unique<TMageMerchant>();
    Merchants[2] = std::make_unique<TBattleMasterMerchant>();
    Merchants[3] = std::make_unique<THerbalistMerchant>();
    Merchants[4] = std::make_unique<TCustomMerchant>();
    Merchants[5] = std::make_unique<TCustomMerchant>();
}

// The units belong to the scenario's unit list; the city only lets go of them.
TCity::~TCity() = default;

void TCity::Clear() {
    TLocation::Clear();
    DrawLayer = kCityDrawLayer;
    ScreenPicture = ValueB = 0;
    Owner = kNoPlayer;
    UnitsInside.Clear();
    UnitsForHire.Clear();
    DefenderSlots.Clear();
    // A cleared city has no defender row and no slots, unlike a new one, which has one row. Both
    // numbers go to zero together, so they still agree.
    DefenderRows = ValueC = ValueD = ValueE = MusicID = 0;
    ExtraArea->Clear();
    Flags.Clear();
    NoScreen = 0;
    StandingGroup->Clear();
    for (auto& m : Merchants) m->Clear();
}

// The fields come in exactly the order SaveToStream writes them. Units are stored as IDs only, so
// the scenario must hold its units before its cities are read. The lists are appended to, so they
// have to be empty by then.
void TCity::LoadFromStream(Platform::Stream& stream) {
    TLocation::LoadFromStream(stream);
    ScreenPicture = stream.ReadValue<int32_t>();
    ValueB = stream.ReadValue<int32_t>();
    Owner = stream.ReadValue<uint8_t>();
    DefenderRows = stream.ReadValue<int32_t>();
    ValueC = stream.ReadValue<int32_t>();
    MusicID = stream.ReadValue<int32_t>();
    for (int32_t i = 0, n = ReadCount(stream); i < n; ++i) {
        TUnit* unit = FindUnit(Scenario, stream.ReadValue<int32_t>());
        unit->Owner = this;
        UnitsInside.Add(unit);
    }
    // Every row has three slots: a slot count that says otherwise would send the row queries
    // past the slots.
    int32_t slots = ReadCount(stream);
    // The product is taken in 64 bits so that a huge row count cannot wrap round to a matching
    // value. Two rows demand exactly 6 slots, and as ReadCount has already limited the slots, the
    // row count is limited too.
    Data::CheckData(DefenderRows >= 0 && int64_t(DefenderRows) * kGroupSlots == slots);
    DefenderSlots.SetLength(slots);
    for (int32_t i = 0; i < slots; ++i) {
        int32_t id = stream.ReadValue<int32_t>();
        // Zero marks an empty slot. The slot keeps its place, so the units after it stay in their
        // rows.
        if (id == 0) continue;
        TUnit* unit = FindUnit(Scenario, id);
        unit->Owner = this;
        DefenderSlots[i] = unit;
    }
    for (int32_t i = 0, n = ReadCount(stream); i < n; ++i) {
        TUnit* unit = FindUnit(Scenario, stream.ReadValue<int32_t>());
        unit->Owner = this;
        UnitsForHire.Add(unit);
    }
    ValueD = stream.ReadValue<int32_t>();
    ValueE = stream.ReadValue<int32_t>();
    ExtraArea->LoadFromStream(stream);
    Flags.LoadFromStream(stream);
    for (auto& m : Merchants) m->LoadFromStream(stream);
    // The standing group is empty here, so taking the owner only sets its player.
    StandingGroup->PlayerIndex = Owner;
    NoScreen = stream.ReadValue<int32_t>();
}

void TCity::SaveToStream(Platform::Stream& stream) const {
    // Scripts address merchants by ID, so each gets one before it is first written.
    for (const auto& m : Merchants)
        if (m->ID == 0 && Scenario) m->ID = Scenario->NewID();
    TLocation::SaveToStream(stream);
    stream.WriteValue<int32_t>(ScreenPicture);
    stream.WriteValue<int32_t>(ValueB);
    stream.WriteValue<uint8_t>(Owner);
    stream.WriteValue<int32_t>(DefenderRows);
    stream.WriteValue<int32_t>(ValueC);
    stream.WriteValue<int32_t>(MusicID);
    stream.WriteValue<int32_t>(UnitsInside.Count());
    for (const TUnit* u : UnitsInside) stream.WriteValue<int32_t>(u->ID);
    stream.WriteValue<int32_t>(DefenderSlots.Count());
    // Empty slots are written as 0 rather than skipped, because a slot's position tells its row.
    for (const TUnit* u : DefenderSlots) stream.WriteValue<int32_t>(u ? u->ID : 0);
    stream.WriteValue<int32_t>(UnitsForHire.Count());
    for (const TUnit* u : UnitsForHire) stream.WriteValue<int32_t>(u->ID);
    stream.WriteValue<int32_t>(ValueD);
    stream.WriteValue<int32_t>(ValueE);
    ExtraArea->SaveToStream(stream);
    Flags.SaveToStream(stream);
    for (const auto& m : Merchants) m->SaveToStream(stream);
    stream.WriteValue<int32_t>(NoScreen);
}

// Queries.

TPlayer* TCity::GetOwner() const {
    // The owner comes from the record unchecked, so an index beyond the player list has to end
    // here as "no owner".
    if (!Scenario || Owner == kNoPlayer || Owner >= Scenario->Players.Count()) return nullptr;
    return Scenario->Players[Owner];
}

// A unit marked kNoPlayer follows the city and changes sides with it. Any other index is the
// unit's own side and holds whoever owns the city.
TPlayer* TCity::GetUnitOwner(const TUnit* unit) const {
    if (!unit) return nullptr;
    if (unit->OwnerIndex == kNoPlayer) return GetOwner();
    if (!Scenario || unit->OwnerIndex >= Scenario->Players.Count()) return nullptr;
    return Scenario->Players[unit->OwnerIndex];
}

int TCity::GetRowUnitCount(int row) const {
    // The limit comes from the slots that exist, not from DefenderRows, so the index below stays
    // inside the array. Row 1, for instance, covers slots 3 to 5.
    if (row < 0 || row >= DefenderSlots.Count() / kGroupSlots) return 0;
    int n = 0;
    for (int i = 0; i < kGroupSlots; ++i)
        if (DefenderSlots[row * kGroupSlots + i]) ++n;
    return n;
}

bool TCity::RowHasHero(int row) const {
    if (row < 0 || row >= DefenderSlots.Count() / kGroupSlots) return false;
    for (int i = 0; i < kGroupSlots; ++i)
        if (const TUnit* u = DefenderSlots[row * kGroupSlots + i]; u && u->Hero) return true;
    return false;
}

// Null is refused first because empty slots hold null and the search would find one of them. A
// miss has to be caught before the division, since -1 / 3 is 0 and would name the first row. Slot
// 4 gives row 1.
int TCity::GetDefenderRow(const TUnit* unit) const {
    int slot = unit ? DefenderSlots.IndexOf(const_cast<TUnit*>(unit)) : -1;
    return slot < 0 ? -1 : slot / kGroupSlots;
}

bool TCity::HasDefenders() const {
    for (const TUnit* u : DefenderSlots)
        if (u) return true;
    return false;
}

bool TCity::IsDefender(const TUnit* unit) const { return GetDefenderRow(unit) >= 0; }
bool TCity::IsUnitInside(const TUnit* unit) const { return unit && UnitsInside.IndexOf(unit) >= 0; }
bool TCity::IsUnitForHire(const TUnit* unit) const { return unit && UnitsForHire.IndexOf(unit) >= 0; }

// Answers 0 when the unit may join, otherwise the first rule that fails: 1 no room, 2 a second
// hero in the row, 3 too little morale. The unit must not be null.
int32_t TCity::CanAddDefender(int row, const TUnit* unit) const {
    // A row the city does not have has no room either.
    if (row < 0 || row >= DefenderSlots.Count() / kGroupSlots || GetRowUnitCount(row) >= kGroupSlots) return 1;
    if (unit->Hero && RowHasHero(row)) return 2;
    // Morale equal to the minimum is enough. NewTurn uses the same limit, so a unit admitted here
    // is not sent back unless its morale falls.
    if (unit->Stats.Morale < RuleConstant(Data2::rcMinDefenderMorale)) return 3;
    return 0;
}

// Groups leave by the same cells they enter by. The answer is column and row -1 when no cell is
// found.
TField TCity::FindNearestExitCell(int32_t column, int32_t row) const {
    int i = EntryCells->FindNearestCell(column, row);
    return i < 0 ? TField{-1, -1} : EntryCells->Cells[i];
}

// Mana counts by its maximum, the other stats by their Value. Maximum mana 10, hit points 20,
// defence 5, counter-attack 4 and attack 8 give 120 + 1500 + 500 + 200 + 200 = 2520.
int32_t CityStrengthScore(const TUnit* u) {
    const TUnitStats& s = u->Stats;
    return 12 * int32_t(s.GetMax(s.Mana)) + 75 * int32_t(s.HitPoints.Value) + 100 * int32_t(s.Defence.Value) +
           50 * int32_t(s.CounterAttack.Value) + 25 * int32_t(s.Attack.Value);
}

// Groups the units by their stored OwnerIndex and puts the weaker first within each group. The
// index is not resolved through GetUnitOwner, so units that follow the city stand apart from those
// that name its owner directly.
void TCity::SortUnits() {
    auto score = CityStrengthScore;
    UnitsInside.Sort([&score](const TUnit* a, const TUnit* b) {
        if (a->OwnerIndex != b->OwnerIndex) return a->OwnerIndex < b->OwnerIndex ? -1 : 1;
        int32_t sa = score(a), sb = score(b);
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    });
}

// The map.

void TCity::Tick() {
    StandingGroup->AgeWounds();
    FightGroup->AgeWounds();
    // The text starts afresh from Name on each tick; otherwise the defender line would be appended
    // again and again.
    DisplayName = Name;
    for (int row = 0; row < DefenderSlots.Count() / kGroupSlots; ++row) {
        if (GetRowUnitCount(row) == 0) continue;
        DisplayName += std::string("\n") + kDefendersCaption + ": ";
        for (int i = 0; i < kGroupSlots; ++i) {
            const TUnit* u = DefenderSlots[row * kGroupSlots + i];
            if (!u) continue;
            // The comma goes by slot number, which relies on the row being packed to the left, as
            // RemoveDefenderAt keeps it.
            if (i > 0) DisplayName += ", ";
            DisplayName += u->GetDisplayName();
        }
        // Only the first row that has anybody in it is listed.
        break;
    }
}

// The city has no picture of its own here; what this class adds to the map are its flags and the
// selection corners.
Gfx::TSprite* TCity::GetSprite() const { return nullptr; }

Platform::TRect TCity::GetBounds() const { return GetCellBounds(); }

bool TCity::HitTest(int32_t x, int32_t y) const {
    // Negative coordinates are refused before dividing, because integer division rounds towards
    // zero and would put a point just outside the map into cell 0.
    return x >= 0 && y >= 0 && OwnCells->ContainsCell(x / kCellSize, y / kCellSize);
}

namespace {

// The flag sprite of a type in the owner's colour; none for an owner or type the table lacks.
Gfx::TSprite* FlagSprite(const TFlagInfo& flag, uint8_t owner) {
    // The type needs its own limit: InterfaceSprite knows only the size of the whole table, and
    // type 4 would fetch whatever follows the flags.
    if (owner >= kMaxPlayers || flag.Type < 0 || flag.Type >= kFlagTypes) return nullptr;
    // The flags lie type by type, one sprite per owner. With five colours, type 2 for owner 3 is
    // 1112 + 10 + 3 = 1125.
    return InterfaceSprite(kFirstFlagSprite + kMaxPlayers * flag.Type + owner);
}

}  // namespace

// The rectangle is in map pixels, not view pixels, and allows for the hot spot: X 100, HotX 8 and
// Width 20 span 92 to 112. It is empty when the index is wrong or the flag has no sprite.
Platform::TRect TCity::GetFlagRect(int index) const {
    if (index < 0 || index >= Flags.Count()) return {};
    const TFlagInfo& f = Flags[index];
    Gfx::TSprite* s = FlagSprite(f, Owner);
    if (!s) return {};
    int32_t left = f.X - s->HotX, top = f.Y - s->HotY;
    return Platform::TRect{left, top, left + s->Width, top + s->Height};
}

// The flags come after the base class so that they lie on top. A map pixel moves by the view and
// the clip corner: X 500 with viewLeft 400 and clip.left 20 lands at 120, less the hot spot. Flags
// stand still here.
void TCity::DrawOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const Platform::TRect& clip, int32_t viewTop) {
    TLocation::DrawOnBitmap(target, viewLeft, clip, viewTop);
    for (const TFlagInfo& f : Flags)
        if (Gfx::TSprite* s = FlagSprite(f, Owner))
            s->DrawToBitmap(target, 0, f.X - viewLeft + clip.left - s->HotX, f.Y - viewTop + clip.top - s->HotY,
                            &clip);
}

void TCity::DrawOnSurface(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip, int32_t viewTop) {
    TLocation::DrawOnSurface(target, viewLeft, clip, viewTop);
    int32_t ticks = Scenario ? Scenario->TickCounter : 0;
    for (int i = 0; i < Flags.Count(); ++i) {
        const TFlagInfo& f = Flags[i];
        Gfx::TSprite* s = FlagSprite(f, Owner);
        if (!s) continue;
        // Neighbouring flags wave out of step.
        int count = s->DrawableFrames();
        // A flag changes frame every 10 ticks. The second term shifts each flag by a fixed amount:
        // 0, 156 and 312 for the first three, so with 8 frames the second runs 4 ahead of the
        // first. A count of zero must not reach the remainder.
        int frame = count > 0 ? int((ticks / 10 + (577 * i) % 421) % count) : 0;
        s->Draw(target, frame, f.X - viewLeft + clip.left - s->HotX, f.Y - viewTop + clip.top - s->HotY, &clip);
    }
}

namespace {

// The four corner marks inside the corners of the bounds, in target coordinates.
template <typename DrawOne>
void DrawCorners(const Platform::TRect& bounds, int32_t viewLeft, int32_t viewTop, const Platform::TRect& clip,
                 DrawOne draw) {
    // The part of the map that the clip shows, in map pixels like the bounds, so that the two can
    // be compared.
    Platform::TRect view{viewLeft, viewTop, viewLeft + clip.right - clip.left, viewTop + clip.bottom - clip.top};
    // Right and bottom edges are exclusive, so bounds that merely touch the view are skipped, as
    // are bounds of no width.
    if (bounds.left >= bounds.right || bounds.right <= view.left || bounds.left >= view.right ||
        bounds.bottom <= view.top || bounds.top >= view.bottom)
        return;
    for (int corner = 0; corner < 4; ++corner) {
        Gfx::TSprite* s = InterfaceSprite(kFirstCornerSprite + corner);
        if (!s) continue;
        // Corners run top left, top right, bottom left, bottom right, and the four sprites must
        // follow in that order.
        bool right = corner == 1 || corner == 3, bottom = corner >= 2;
        int32_t x = right ? bounds.right - s->Width : bounds.left;
        int32_t y = bottom ? bounds.bottom - s->Height : bounds.top;
        draw(s, x - viewLeft + clip.left, y - viewTop + clip.top);
    }
}

}  // namespace

void TCity::DrawOverlayOnBitmap(Platform::Bitmap& target, int32_t viewLeft, const Platform::TRect& clip,
                                int32_t viewTop) {
    if (!Selected) return;
    DrawCorners(GetBounds(), viewLeft, viewTop, clip,
                [&](Gfx::TSprite* s, int32_t x, int32_t y) { s->DrawToBitmap(target, 0, x, y, &clip); });
}

void TCity::DrawOverlayOnSurface(Platform::Surface* target, int32_t viewLeft, const Platform::TRect& clip,
                                 int32_t viewTop) {
    if (!Selected) return;
    DrawCorners(GetBounds(), viewLeft, viewTop, clip,
                [&](Gfx::TSprite* s, int32_t x, int32_t y) { s->Draw(target, 0, x, y, &clip); });
}

// Units gathered in the standing group go back to the garrison when the city is no longer
// selected.
void TCity::Deselect() {
    TLocation::Deselect();
    if (StandingGroup->Units[0]) DisbandGroup();
}

}  // namespace GameData
