/*
 * Runs the scenery objects of the map, each looking and behaving as an entry of the scenario's
 * prototype table says. Doodles point straight into that table, so it has to be read before them
 * and must not be refilled while they use it. SetPrototype sets a doodle up afresh, while loading
 * finds its entry again by ID; both end by taking the sprite. From then on Tick moves the frame
 * and adjusts the sound, and ApplyToMap adds the footprint to the scenario's height and cost
 * grids. The table's own reader and writer come last.
 */
#include "world/doodle.h"

#include <algorithm>
#include <cmath>

#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "platform/random.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"
#include "definitions/archive_set.h"
#include "definitions/game_definitions_tokens.h"
#include "foundation/tokens.h"
#include "definitions/global_data.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "sound/audio_list.h"
#include "sound/ds_framework.h"

namespace GameData {

namespace {

// Play flags of a doodle's ambient sound: looping, fading in.
constexpr uint32_t kDoodleSoundFlags = 144;
// Beyond this distance from the view's centre a doodle's sound grows quieter.
constexpr int32_t kQuietDistance = 150;

// Adds one doodle's footprint to a cell. Sums are held inside their fields, so a negative or huge
// prototype value can never wrap a cost into another class of terrain.
void StampCell(TScenario& s, int32_t column, int32_t row, const TDoodlePrototype& p) {
    // Does no bounds check itself; ApplyToMap passes only cells on the map. The sum is made in 32
    // bits and then clamped: a cost of 250 plus 10 gives 255, where a byte would wrap to 4.
    int i = s.CellIndex(column, row);
    s.Heights[size_t(i)] = int16_t(std::clamp(int32_t(s.Heights[size_t(i)]) + p.Height, -32768, 32767));
    s.Costs[size_t(i)] = uint8_t(std::clamp(int32_t(s.Costs[size_t(i)]) + p.MovementCost, 0, 255));
}

}  // namespace

TDoodle::TDoodle(TScenario* scenario) : TMapObject(scenario) {
    Kind = kMapObjectDoodle;
    // The literal is split because a hex escape takes in every hex digit that follows, so the "a"
    // would become part of it.
    DisplayName = "\xC8" "arbanica";  // "Čarbanica"
}

TDoodle::~TDoodle() { ReleaseSprite(); }

void TDoodle::LoadFromStream(Platform::Stream& stream) {
    TMapObject::LoadFromStream(stream);
    int32_t prototypeID = stream.ReadValue<int32_t>();
    // An ID of 0 means no prototype. Any other ID has to be found in the table, where the first
    // match wins.
    if (prototypeID != 0) {
        if (Scenario)
            for (const TDoodlePrototype& p : Scenario->DoodlePrototypes)
                if (p.ID == prototypeID) {
                    Prototype = &p;
                    break;
                }
        if (!Prototype) throw Data::EInvalidData("Prototype not found.");
    }
    Chance = stream.ReadValue<int16_t>();
    Enabled = stream.ReadValue<uint8_t>();
    Frame = stream.ReadValue<int32_t>();
    TickCounter = stream.ReadValue<int32_t>();
    if (Prototype) DisplayName = Prototype->Name;
    LoadSprite();
}

void TDoodle::SaveToStream(Platform::Stream& stream) const {
    TMapObject::SaveToStream(stream);
    stream.WriteValue<int32_t>(Prototype ? Prototype->ID : 0);
    stream.WriteValue<int16_t>(Chance);
    stream.WriteValue<uint8_t>(Enabled);
    stream.WriteValue<int32_t>(Frame);
    stream.WriteValue<int32_t>(TickCounter);
}

void TDoodle::Clear() {
    TMapObject::Clear();
    Prototype = nullptr;
    Chance = 0;
    Enabled = 1;
    Frame = 0;
    TickCounter = 0;
    SoundTrack = -1;
    ReleaseSprite();
}

Gfx::TSprite* TDoodle::GetSprite() const { return Sprite; }

int32_t TDoodle::GetFrame() const {
    // Frame may come from a save or from the count of an earlier sprite, so one outside the
    // current sprite shows as frame 0.
    return Sprite && Frame >= 0 && Frame < Sprite->DrawableFrames() ? Frame : 0;
}

// Adds to what the grids already hold, so a second call without resetting them counts the
// footprint twice.
void TDoodle::ApplyToMap() {
    if (!Scenario || !Prototype || !Enabled) return;
    TScenario& s = *Scenario;
    if (s.Heights.empty() || s.Costs.empty()) return;
    if (Prototype->FootprintMode == kFootprintOwnCell) {
        int32_t column = X / kCellSize, row = Y / kCellSize;
        if (s.IsOnMap(column, row)) StampCell(s, column, row, *Prototype);
    } else if (Prototype->FootprintMode == kFootprintSpriteCells) {
        // The cells whose centres lie under the sprite.
        Platform::TRect r = GetSpriteRect();
        // Columns run from c0 up to but not including c1, clipped to the map. If cells are 40
        // wide, a sprite from 50 to 130 gives 70 / 40 = 1 and 110 / 40 + 1 = 3, so columns 1 and
        // 2, whose centres are at 60 and 100.
        int32_t c0 = std::max(0, (r.left + 20) / kCellSize);
        int32_t c1 = std::min(int32_t(s.Width), (r.right - 20) / kCellSize + 1);
        int32_t r0 = std::max(0, (r.top + 20) / kCellSize);
        int32_t r1 = std::min(int32_t(s.Height), (r.bottom - 20) / kCellSize + 1);
        for (int32_t row = r0; row < r1; ++row)
            for (int32_t column = c0; column < c1; ++column) StampCell(s, column, row, *Prototype);
    }
}

void TDoodle::Tick() {
    ++TickCounter;
    if (Prototype && Prototype->AnimationMode != kDoodleStill && Prototype->TicksPerFrame > 0 && Sprite) {
        int count = Sprite->DrawableFrames();
        if (count > 1 && TickCounter % Prototype->TicksPerFrame == 0) {
            if (Prototype->AnimationMode == kDoodleLoop) {
                Frame = (Frame + 1) % count;
            } else if (Prototype->AnimationMode == kDoodleRandomStart) {
                // Rests on frame 0 until a draw succeeds, then plays through once and wraps back
                // to rest: with four frames, 1, 2, 3, 0. A Chance of 8 starts it on about one
                // frame step in eight; 0 starts it at the next step and avoids a modulo by zero.
                if (Frame != 0) {
                    Frame = (Frame + 1) % count;
                } else {
                    int32_t chance = Prototype->Chance;
                    int32_t r = chance != 0 ? Platform::RandomNext() % chance : 0;
                    if (r == 0) Frame = 1;
                }
            }
        }
    }
    UpdateSound();
}

void TDoodle::SetPrototype(const TDoodlePrototype* prototype) {
    Prototype = prototype;
    Chance = prototype ? prototype->Chance : 0;
    if (prototype) DrawLayer = prototype->DrawLayer;
    Enabled = 1;
    Frame = 0;
    // Looks at the sprite still held: a changed doodle draws its start from the old sprite's count.
    PickRandomStartFrame();
    TickCounter = 0;
    LoadSprite();
}

void TDoodle::LoadSprite() {
    ReleaseSprite();
    if (!Prototype || !Scenario || !Scenario->ObjectSprites) return;
    Sprite = Scenario->ObjectSprites->Get(uint32_t(Prototype->SpriteID));
    if (Sprite && Sprite->IsBlended()) Sprite->MoveToSurface(true);
}

void TDoodle::ReleaseSprite() {
    if (Sprite && Scenario && Scenario->ObjectSprites) Scenario->ObjectSprites->Release(Sprite);
    Sprite = nullptr;
}

void TDoodle::PickRandomStartFrame() {
    if (!Prototype || Prototype->AnimationMode != kDoodleLoop || Prototype->TicksPerFrame <= 0 || !Sprite) return;
    int count = Sprite->DrawableFrames();
    if (count >= 1) Frame = Platform::RandomNext() % count;
}

void TDoodle::UpdateSound() {
    DSFrame::TDSFramework* sound = DSFrame::DSFramework;
    int32_t sfx = Main::GameSettings.SFXVolume;
    if (!sound || sfx <= 0) return;
    if (!Scenario || Scenario->FightRunning || Scenario->CityScreenOpen) return;
    if (!Prototype || Prototype->SoundID == 0 || !Sprite) return;
    int32_t volume = ScaleVolume(Prototype->SoundVolume, sfx);
    const TScenario& s = *Scenario;
    // The centre is that of the view without the side panel's width.
    int64_t cx = s.ScrollX + (s.ViewWidth - kSidePanelWidth) / 2, cy = s.ScrollY + s.ViewHeight / 2;
    int64_t ox = X - Sprite->HotX + Sprite->Width / 2, oy = Y - Sprite->HotY + Sprite->Height / 2;
    auto distance = int64_t(std::sqrt(double((cx - ox) * (cx - ox) + (cy - oy) * (cy - oy))));
    // One point of volume is lost for each 5 units past 150: at 400 a volume of 80 drops by 250 /
    // 5 to 30, and from 550 on it is 0.
    if (distance > kQuietDistance)
        volume = int32_t(std::clamp<int64_t>(volume - (distance - kQuietDistance) / 5, 0, 100));
    // Only -1 starts a sound, so a track that has ended is not started again until StopSound or
    // Clear resets the number. When no stream is found it stays -1 and the next Tick looks again.
    if (SoundTrack == -1) {
        Astreams::TAudioStream* stream =
            Data2::GlobalData ? Data2::GlobalData->EffectList().FindStream(uint32_t(Prototype->SoundID)) : nullptr;
        if (stream) SoundTrack = sound->PlaySound(stream, kDoodleSoundFlags, volume, false, false);
    } else if (sound->IsTrackPlayingLocked(SoundTrack)) {
        sound->SetTrackVolumeLocked(SoundTrack, volume);
    }
}

void TDoodle::StopSound() {
    if (SoundTrack != -1 && DSFrame::DSFramework) DSFrame::DSFramework->FadeOutTrackLocked(SoundTrack);
    // Call StopSound before Clear, which drops the track number without fading the sound.
    SoundTrack = -1;
}

void ReadDoodlePrototypes(Platform::Stream& stream, Data::TDynamicArray<TDoodlePrototype>& table) {
    namespace T = Data2::Tokens;
    int32_t n = T::Int(stream);
    // Every record is at least 12 tokens of one byte and a separator.
    Data::CheckData(n >= 0 && int64_t(n) <= stream.Remaining() / 24);
    table.Clear();
    table.SetLength(n);
    for (TDoodlePrototype& p : table) {
        // The fields are told apart only by their order, which must match WriteDoodlePrototypes.
        p.ID = T::Int(stream);
        p.SpriteID = T::Int(stream);
        p.Chance = int16_t(T::Int(stream));
        p.AnimationMode = int16_t(T::Int(stream));
        p.TicksPerFrame = int16_t(T::Int(stream));
        p.FootprintMode = int16_t(T::Int(stream));
        p.Height = int16_t(T::Int(stream));
        p.MovementCost = int16_t(T::Int(stream));
        p.DrawLayer = int16_t(T::Int(stream));
        p.SoundID = T::Int(stream);
        p.SoundVolume = T::Int(stream);
        T::Chars(stream, p.Name);
        p.Loaded = 1;
    }
}

void WriteDoodlePrototypes(Platform::Stream& stream, const Data::TDynamicArray<TDoodlePrototype>& table) {
    std::string text = std::to_string(table.Count()) + "\n";
    for (const TDoodlePrototype& p : table) {
        // The casts give the braced list a single element type, without which the loop would not
        // compile.
        for (int32_t v : {p.ID, p.SpriteID, int32_t(p.Chance), int32_t(p.AnimationMode), int32_t(p.TicksPerFrame),
                          int32_t(p.FootprintMode), int32_t(p.Height), int32_t(p.MovementCost), int32_t(p.DrawLayer),
                          p.SoundID, p.SoundVolume})
            text += std::to_string(v) + " ";
        text += Data::FormatToken(p.Name) + "\n";
    }
    stream.WriteBuffer(text.data(), int64_t(text.size()));
}

}  // namespace GameData
