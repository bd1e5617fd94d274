#include "world/background.h"

#include "engine/sprite.h"

namespace GameData {

TBackground::TBackground(uint8_t constructionFlag) : ConstructionFlag(constructionFlag) {}
TBackground::~TBackground() { Clear(); }

void TBackground::LoadFromStream(Platform::Stream& stream) { Data::TDataObject::LoadFromStream(stream); }
void TBackground::SaveToStream(Platform::Stream& stream) const { Data::TDataObject::SaveToStream(stream); }
void TBackground::Clear() {
    for (Gfx::TSprite* tile : Tiles) delete tile;
    Tiles.clear();
    TilesAcross = TilesDown = 0;
}

}  // namespace GameData
