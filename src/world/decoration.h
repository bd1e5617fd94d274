// The map objects that only decorate: a fixed drawing, a corpse from the units' sprites, the
// natural corpse that a unit dying on the map leaves for some days, and the one-shot animation
// that removes itself when it has played.
#pragma once

#include <cstdint>

#include "world/map_object.h"

namespace GameData {

class TDrawing : public TMapObject {
public:
    explicit TDrawing(TScenario* scenario);
    ~TDrawing() override;

    int32_t Frame = 0;
    Gfx::TSprite* Sprite = nullptr;  // a reference; null draws nothing
    uint8_t Flag = 1;

    Gfx::TSprite* GetSprite() const override;
    int32_t GetFrame() const override;

    void Setup(Gfx::TSprite* sprite, int32_t frame, int16_t drawLayer, int16_t y, int16_t x);
};

// Sprites from the units' sprite list of the game definitions.
class TCorpse : public TDrawing {
public:
    explicit TCorpse(TScenario* scenario);
    ~TCorpse() override;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    void Setup(int32_t spriteID, int32_t frame, int16_t drawLayer, int16_t y, int16_t x);
    // Seen by some player's discovery pass; not stored.
    uint8_t SeenMark = 0;

protected:
    void ReleaseCorpseSprite();
    int32_t SpriteID = 0;  // of the sprite held
};

class TNaturalCorpse : public TCorpse {
public:
    explicit TNaturalCorpse(TScenario* scenario);

    int32_t DaysLeft = 0;  // -1: never disappears

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;

    void Setup(int32_t spriteID, int32_t frame, int32_t daysLeft, int16_t drawLayer, int16_t y, int16_t x);
};

// Sprites from the scenario's object sprite list.
class TAnimation : public TDrawing {
public:
    explicit TAnimation(TScenario* scenario);
    ~TAnimation() override;

    int32_t FrameRepeat = 1;
    int32_t StartDelay = 0;
    int32_t TickCounter = 0;
    bool Finished = false;

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
    Gfx::TSprite* GetSprite() const override;
    void Tick() override;

    void Setup(int32_t spriteID, int16_t x, int16_t y, int16_t drawLayer, int32_t frameRepeat, int32_t startDelay);

private:
    void ReleaseAnimationSprite();
    void TakeSprite(int32_t spriteID, bool mustExist);
    int32_t SpriteID = 0;  // of the sprite held
};

}  // namespace GameData
