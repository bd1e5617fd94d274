#include "world/decoration.h"

namespace GameData {

TDrawing::TDrawing(TScenario* scenario) : TMapObject(scenario) { Kind = kMapObjectDrawing; }
TDrawing::~TDrawing() = default;
Gfx::TSprite* TDrawing::GetSprite() const { return Sprite; }
int32_t TDrawing::GetFrame() const { return Frame; }

TCorpse::TCorpse(TScenario* scenario) : TDrawing(scenario) { Kind = kMapObjectCorpse; }
TCorpse::~TCorpse() = default;
void TCorpse::LoadFromStream(Platform::Stream& stream) { TDrawing::LoadFromStream(stream); }
void TCorpse::SaveToStream(Platform::Stream& stream) const { TDrawing::SaveToStream(stream); }
void TCorpse::Clear() { TDrawing::Clear(); }

TNaturalCorpse::TNaturalCorpse(TScenario* scenario) : TCorpse(scenario) { Kind = kMapObjectNaturalCorpse; }
void TNaturalCorpse::LoadFromStream(Platform::Stream& stream) { TCorpse::LoadFromStream(stream); }
void TNaturalCorpse::SaveToStream(Platform::Stream& stream) const { TCorpse::SaveToStream(stream); }
void TNaturalCorpse::Clear() { TCorpse::Clear(); }

TAnimation::TAnimation(TScenario* scenario) : TDrawing(scenario) { Kind = kMapObjectAnimation; }
TAnimation::~TAnimation() = default;
void TAnimation::LoadFromStream(Platform::Stream& stream) { TDrawing::LoadFromStream(stream); }
void TAnimation::SaveToStream(Platform::Stream& stream) const { TDrawing::SaveToStream(stream); }
void TAnimation::Clear() { TDrawing::Clear(); }
Gfx::TSprite* TAnimation::GetSprite() const { return Sprite; }
void TAnimation::Tick() {}

}  // namespace GameData
