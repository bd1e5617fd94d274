/*
 * Holds the map's picture as a grid of owned sprites, stored row by row, draws the part in view
 * and tells whether that part covers what lies beneath. Tiles and tileHides_ run in parallel: the
 * second remembers each tile's coverage answer, filled in on demand. Loading and clearing drop
 * those answers, since they belong to the old sprites.
 */
#include "world/background.h"

#include <algorithm>
#include <new>

#include "engine/sprite.h"
#include "world/world_constants.h"

namespace GameData {

namespace {

// The largest map, 128 cells of 40 pixels, is 32 tiles each way.
constexpr int kMaxTilesPerSide = kMaxMapSide * 40 / kBackgroundTileSize;

}  // namespace

TBackground::TBackground(uint8_t constructionFlag) : ConstructionFlag(constructionFlag) {}

TBackground::~TBackground() { Clear(); }

void TBackground::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    uint32_t signature = stream.ReadValue<uint32_t>();
    int16_t across = stream.ReadValue<int16_t>();
    int16_t down = stream.ReadValue<int16_t>();
    uint8_t reserved[8];
    // These bytes are read only to reach the first tile; saving writes zeros in their place.
    stream.ReadBuffer(reserved, sizeof reserved);
    // No map needs more tiles than its largest size holds; a damaged count must not make us
    // allocate tens of thousands of pictures.
    Data::CheckData(signature == BckgSignature && across > 0 && down > 0 && across <= kMaxTilesPerSide &&
                    down <= kMaxTilesPerSide);
    TilesAcross = across;
    TilesDown = down;
    tileHides_.clear();
    Tiles.assign(size_t(across) * size_t(down), nullptr);
    for (Gfx::TSprite*& tile : Tiles) {
        // The reference puts the sprite into Tiles before its load can throw. Slots not yet
        // reached stay null, which Clear can delete harmlessly.
        tile = new Gfx::TSprite(Gfx::sfConvertToDisplay);
        // std::bad_alloc is also a std::exception, so the memory handlers must come first;
        // otherwise a lack of memory would be reported as damaged data.
        try {
            tile->LoadFromStream(stream);
        } catch (const Platform::EOutOfMemory&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            Data::RaiseInvalidData();
        }
        Data::CheckData(tile->BitsPerPixel() == 16);
    }
}

void TBackground::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<uint32_t>(BckgSignature);
    stream.WriteValue<int16_t>(TilesAcross);
    stream.WriteValue<int16_t>(TilesDown);
    const uint8_t reserved[8] = {};
    stream.WriteBuffer(reserved, sizeof reserved);
    for (const Gfx::TSprite* tile : Tiles) tile->SaveToStream(stream);
}

void TBackground::Clear() {
    for (Gfx::TSprite* tile : Tiles) delete tile;
    Tiles.clear();
    tileHides_.clear();
    TilesAcross = TilesDown = 0;
}

void TBackground::Draw(Platform::Surface* surface, int32_t x, const Platform::TRect& clip, int32_t y) {
    if (TilesAcross == 0 || TilesDown == 0) return;
    for (int i = 0; i < TilesDown; ++i)
        for (int j = 0; j < TilesAcross; ++j) {
            Gfx::TSprite* tile = Tiles[size_t(i) * size_t(TilesAcross) + size_t(j)];
            if (!tile) continue;
            // Picture point (x, y) lands on the clip's top left corner. With clip.left 0, x 200
            // and tiles of 160, column 0 starts at -200 and is skipped, while column 1 starts at
            // -40 and is drawn in part.
            int32_t left = clip.left + j * kBackgroundTileSize - x, top = clip.top + i * kBackgroundTileSize - y;
            // Tiles wholly outside the clip would be cut away entirely anyway.
            if (left >= clip.right || top >= clip.bottom || left + tile->Width <= clip.left ||
                top + tile->Height <= clip.top)
                continue;
            tile->Draw(surface, 0, left, top, &clip);
        }
}

// Takes the same x, clip and y as Draw; a missing, short or not wholly covering tile in view makes
// the answer false.
bool TBackground::HidesWholly(int32_t x, const Platform::TRect& clip, int32_t y) const {
    if (clip.IsEmpty()) return true;
    const int32_t right = x + clip.Width(), bottom = y + clip.Height();
    // Ruling out negative positions makes the divisions below round to the right cell, and the
    // size check keeps each index inside Tiles.
    if (x < 0 || y < 0 || right > TilesAcross * kBackgroundTileSize || bottom > TilesDown * kBackgroundTileSize ||
        Tiles.size() != size_t(TilesAcross) * size_t(TilesDown))
        return false;
    // 0 means not asked yet, 1 does not cover, 2 covers; CoversWholly thus runs once per tile
    // until the cache is dropped.
    if (tileHides_.size() != Tiles.size()) tileHides_.assign(Tiles.size(), 0);
    // The bottom is exclusive: with tiles of 160, y 150 and height 20 give bottom 170, so rows 0
    // and 1 are tested.
    for (int32_t i = y / kBackgroundTileSize; i * kBackgroundTileSize < bottom; ++i)
        for (int32_t j = x / kBackgroundTileSize; j * kBackgroundTileSize < right; ++j) {
            const size_t index = size_t(i) * size_t(TilesAcross) + size_t(j);
            const Gfx::TSprite* tile = Tiles[index];
            if (!tile) return false;
            // The tile must reach over its own cell of the grid as far as the clip needs it.
            const int32_t cellLeft = j * kBackgroundTileSize, cellTop = i * kBackgroundTileSize;
            // A tile may be narrower than its cell if the view ends sooner: with right 200, column
            // 1 starts at 160 and needs only 40 pixels.
            if (cellLeft + tile->Width < std::min(right, cellLeft + kBackgroundTileSize) ||
                cellTop + tile->Height < std::min(bottom, cellTop + kBackgroundTileSize))
                return false;
            if (tileHides_[index] == 0) tileHides_[index] = tile->CoversWholly(0) ? 2 : 1;
            if (tileHides_[index] != 2) return false;
        }
    return true;
}

}  // namespace GameData
