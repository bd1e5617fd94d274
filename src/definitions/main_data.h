// The small set of definitions that the front end needs before anything else: the cursors and
// pictures of the front-end sprite list and the names of the videos.
#pragma once

#include <memory>

#include "definitions/game_definitions_tables.h"

namespace Gfx {
class TSprite;
class TSpriteList;
}  // namespace Gfx

namespace Data2 {

// Slots of the front-end sprites with a fixed use.
enum TMenuSprite {
    msWaitCursor = 0,
    msDefaultCursor = 1,
    msClickMarker = 12,
    msDragAnchor = 21,
    msPageCursor = 22,
    msLoadingPicture = 24,
    msTooltipBackground = 25,
};

// Video names by use (counted from 0 here): 0 to 2 the intro, 3 after mission 1 is won, 4 after
// the last mission, 5 to 8 a lost mission.
enum TVideo { viIntro1 = 0, viIntro2, viIntro3, viMissionWon, viCampaignWon, viMissionLost };

class TMainData {
public:
    // Loads everything; when loading raises, what was built is freed and the error passes on.
    TMainData();
    ~TMainData();
    TMainData(const TMainData&) = delete;
    TMainData& operator=(const TMainData&) = delete;

    // Null where the table gives ID 0; they point into the sprite list.
    Gfx::TSprite* CursorSprites[kMenuSpriteSlots] = {};
    char VideoNames[kVideoNames][kVideoNameSize] = {};

    Gfx::TSpriteList& SpriteList() { return *spriteList_; }

private:
    void Load();

    std::unique_ptr<Gfx::TSpriteList> spriteList_;
};

// A sprite of a list by ID: null for 0; a lazy list answers with its loaded sprite (raising for an
// ID it lacks), a list loaded whole with the sprite of that ID.
Gfx::TSprite* FindSpriteByID(Gfx::TSpriteList& list, int32_t id);

}  // namespace Data2
