/*
 * Gives the map's decorations their pictures and keeps the sprite references they hold. A plain
 * drawing only stores the pointer given to Setup, while a corpse takes its sprite from the units'
 * list and an animation from its scenario's object list, and each gives it back to the same list.
 * In both, SpriteID goes with Sprite: saving writes it, or 0 when no sprite is held, and loading
 * takes the sprite again by it. Tick moves an animation forward and sets Finished when it ends.
 */
#include "world/decoration.h"

#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "world/scenario.h"
#include "world/unit_globals.h"

namespace GameData {

// Base constructors run first, so the Kind set by the most derived class is the one that stays.
TDrawing::TDrawing(TScenario* scenario) : TMapObject(scenario) { Kind = kMapObjectDrawing; }
TDrawing::~TDrawing() = default;
Gfx::TSprite* TDrawing::GetSprite() const { return Sprite; }
int32_t TDrawing::GetFrame() const { return Frame; }

void TDrawing::Setup(Gfx::TSprite* sprite, int32_t frame, int16_t drawLayer, int16_t y, int16_t x) {
    Sprite = sprite;
    Frame = frame;
    DrawLayer = drawLayer;
    X = x;
    Y = y;
}

TCorpse::TCorpse(TScenario* scenario) : TDrawing(scenario) { Kind = kMapObjectCorpse; }
// TDrawing's destructor releases nothing, so the reference has to be given back here.
TCorpse::~TCorpse() { ReleaseCorpseSprite(); }

void TCorpse::ReleaseCorpseSprite() {
    if (Sprite) UnitSprites().Release(Sprite);
    Sprite = nullptr;
    SpriteID = 0;
}

void TCorpse::LoadFromStream(Platform::Stream& stream) {
    TDrawing::LoadFromStream(stream);
    Flag = stream.ReadValue<uint8_t>();
    Frame = stream.ReadValue<int32_t>();
    int32_t spriteID = stream.ReadValue<int32_t>();
    if (spriteID != 0) {
        Sprite = UnitSprites().Get(spriteID);
        SpriteID = spriteID;
    }
}

void TCorpse::SaveToStream(Platform::Stream& stream) const {
    TDrawing::SaveToStream(stream);
    stream.WriteValue<uint8_t>(Flag);
    stream.WriteValue<int32_t>(Frame);
    stream.WriteValue<int32_t>(Sprite ? SpriteID : 0);
}

void TCorpse::Clear() {
    TDrawing::Clear();
    Flag = 0;
    Frame = 0;
    ReleaseCorpseSprite();
}

void TCorpse::Setup(int32_t spriteID, int32_t frame, int16_t drawLayer, int16_t y, int16_t x) {
    // The old reference goes first, since TDrawing::Setup simply overwrites the pointer.
    ReleaseCorpseSprite();
    TDrawing::Setup(UnitSprites().Get(spriteID), frame, drawLayer, y, x);
    if (Sprite) SpriteID = spriteID;
}

TNaturalCorpse::TNaturalCorpse(TScenario* scenario) : TCorpse(scenario) { Kind = kMapObjectNaturalCorpse; }

void TNaturalCorpse::LoadFromStream(Platform::Stream& stream) {
    TCorpse::LoadFromStream(stream);
    DaysLeft = stream.ReadValue<int32_t>();
}

void TNaturalCorpse::SaveToStream(Platform::Stream& stream) const {
    TCorpse::SaveToStream(stream);
    stream.WriteValue<int32_t>(DaysLeft);
}

void TNaturalCorpse::Clear() {
    TCorpse::Clear();
    DaysLeft = 0;
}

void TNaturalCorpse::Setup(int32_t spriteID, int32_t frame, int32_t daysLeft, int16_t drawLayer, int16_t y,
                           int16_t x) {
    TCorpse::Setup(spriteID, frame, drawLayer, y, x);
    DaysLeft = daysLeft;
}

TAnimation::TAnimation(TScenario* scenario) : TDrawing(scenario) { Kind = kMapObjectAnimation; }
TAnimation::~TAnimation() { ReleaseAnimationSprite(); }

void TAnimation::ReleaseAnimationSprite() {
    if (Sprite && Scenario && Scenario->ObjectSprites) Scenario->ObjectSprites->Release(Sprite);
    Sprite = nullptr;
    SpriteID = 0;
}

void TAnimation::TakeSprite(int32_t spriteID, bool mustExist) {
    ReleaseAnimationSprite();
    if (spriteID == 0 || !Scenario || !Scenario->ObjectSprites) return;
    Gfx::TSpriteList& list = *Scenario->ObjectSprites;
    // Loading uses Get, while Setup uses TryGet and accepts a missing picture, which Tick then
    // turns into an immediate end.
    Sprite = mustExist ? list.Get(uint32_t(spriteID)) : list.TryGet(uint32_t(spriteID));
    if (!Sprite) return;
    SpriteID = spriteID;
    if (Sprite->IsBlended()) Sprite->MoveToSurface(true);
}

void TAnimation::LoadFromStream(Platform::Stream& stream) {
    TDrawing::LoadFromStream(stream);
    Flag = stream.ReadValue<uint8_t>();
    Frame = stream.ReadValue<int32_t>();
    // With the counter and the frame stored, a loaded animation goes on from where it was, its
    // delay included.
    TickCounter = stream.ReadValue<int32_t>();
    FrameRepeat = stream.ReadValue<int32_t>();
    StartDelay = stream.ReadValue<int32_t>();
    TakeSprite(stream.ReadValue<int32_t>(), true);
}

void TAnimation::SaveToStream(Platform::Stream& stream) const {
    TDrawing::SaveToStream(stream);
    stream.WriteValue<uint8_t>(Flag);
    stream.WriteValue<int32_t>(Frame);
    stream.WriteValue<int32_t>(TickCounter);
    stream.WriteValue<int32_t>(FrameRepeat);
    stream.WriteValue<int32_t>(StartDelay);
    stream.WriteValue<int32_t>(Sprite ? SpriteID : 0);
}

void TAnimation::Clear() {
    TDrawing::Clear();
    Frame = 0;
    TickCounter = 0;
    FrameRepeat = 1;
    StartDelay = 0;
    Finished = false;
    ReleaseAnimationSprite();
}

// Nothing is shown until TickCounter reaches StartDelay.
Gfx::TSprite* TAnimation::GetSprite() const { return TickCounter < StartDelay ? nullptr : Sprite; }

void TAnimation::Tick() {
    // An animation whose picture is missing still has to end: the talk sequence waits for it.
    if (!Sprite) {
        Finished = true;
        return;
    }
    int32_t t = ++TickCounter;
    // Past the delay the frame moves once every FrameRepeat ticks; a FrameRepeat of zero or less
    // moves it on every tick, and the test also keeps the modulo from dividing by zero. With no
    // delay, FrameRepeat 4 and three frames, it moves at ticks 4, 8 and 12, and at 12 Frame
    // reaches 3 and the animation ends.
    if (t < StartDelay || (FrameRepeat > 0 && (t - StartDelay) % FrameRepeat != 0)) return;
    ++Frame;
    ForceRedraw = 1;
    if (Frame >= Sprite->DrawableFrames()) {
        ReleaseAnimationSprite();
        Finished = true;
    }
}

// Takes x before y, unlike the Setup of TDrawing and the corpses; swapped arguments would compile
// unnoticed.
void TAnimation::Setup(int32_t spriteID, int16_t x, int16_t y, int16_t drawLayer, int32_t frameRepeat,
                       int32_t startDelay) {
    TakeSprite(spriteID, false);
    X = x;
    Y = y;
    DrawLayer = drawLayer;
    FrameRepeat = frameRepeat;
    StartDelay = startDelay;
    TickCounter = 0;
}

}  // namespace GameData
