#include "definitions/main_data.h"

#include <memory>

#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "definitions/archive_set.h"
#include "foundation/data_object.h"

namespace Data2 {

// Every list of the game: lazy, and each sprite converted to the display's pixel layout.
constexpr int32_t kSpriteListFlags = 0x11;

Gfx::TSprite* FindSpriteByID(Gfx::TSpriteList& list, int32_t id) {
    if (id == 0) return nullptr;
    if (list.Flags & Gfx::slLazy) return list.GetLoaded(uint32_t(id));
    for (Gfx::TSprite* sprite : list.Sprites)
        if (sprite->ID == id) return sprite;
    throw Platform::Exception("Object with given ID not found (" + std::to_string(id) + ").");
}

TMainData::TMainData() : spriteList_(std::make_unique<Gfx::TSpriteList>(kSpriteListFlags)) { Load(); }

TMainData::~TMainData() = default;

void TMainData::Load() {
    std::vector<std::string> names;
    {
        std::unique_ptr<Platform::Stream> index(GlobalsArchive->Open("default.txt"));
        names = ReadDefinitionIndex(*index, 3);
    }
    spriteList_->Open(*GraphicsArchive, names[dfMenuSpriteList]);
    spriteList_->PreloadAll();

    {
        std::unique_ptr<Platform::Stream> table(GlobalsArchive->Open(names[dfMenuSpriteTable]));
        int32_t ids[kMenuSpriteSlots];
        ReadMenuSpriteTable(*table, ids);
        for (int i = 0; i < kMenuSpriteSlots; ++i) CursorSprites[i] = FindSpriteByID(*spriteList_, ids[i]);
    }
    // The default cursor, the loading picture and the tooltip background are drawn without a test
    // for null; a table that leaves them empty would crash the first frame that shows them.
    for (int slot : {msDefaultCursor, msLoadingPicture, msTooltipBackground})
        Data::CheckData(CursorSprites[slot] != nullptr);

    for (auto& entry : spriteList_->Directory)
        if (entry.Sprite && entry.Sprite->BlendMode() != 0) entry.Sprite->MoveToSurface(true);

    {
        std::unique_ptr<Platform::Stream> table(GlobalsArchive->Open(names[dfVideoTable]));
        ReadVideoTable(*table, VideoNames);
    }
}

}  // namespace Data2
