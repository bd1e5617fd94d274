// TSpell: one spell being cast, as the player sees it: a cast phase at the caster, a missile's
// travel and the impact at the target, counted in frames of one game tick, the frame at which it
// hits (when its effect is applied), its three sounds and what is drawn in each frame. Map spells
// are drawn through records that only hold what the viewing player can see; combat spells are
// drawn directly in the fight screen's geometry.
#pragma once

#include <cstdint>

#include "foundation/containers.h"
#include "foundation/data_object.h"
#include "platform/pixel_format.h"

namespace Gfx {
class TSprite;
class TSpriteList;
}  // namespace Gfx
namespace Platform {
class Surface;
}

namespace GameData {

class TScenario;
struct TSpellPrototype;

enum TSpellDrawKind : int32_t { sdPlain = 1, sdRotated = 2, sdBeam = 3 };

// One sprite frame to draw at map pixels (not owning the sprite).
struct TSpellDrawInfo {
    int32_t Kind = sdPlain;
    int32_t Frame = 0;
    int32_t X = 0, Y = 0;    // hot spot; a beam's start
    int32_t X2 = 0, Y2 = 0;  // a beam's end
    float ScaleX = 1, ScaleY = 1;
    float Angle = 0;  // radians; a beam's orientation (truncated)
    Gfx::TSprite* Sprite = nullptr;
};

class TSpell : public Data::TDataObject {
public:
    TSpell();
    ~TSpell() override;
    TSpell(const TSpell&) = delete;
    TSpell& operator=(const TSpell&) = delete;

    const TSpellPrototype* Prototype = nullptr;
    uint32_t Frame = 0;
    Gfx::TSprite* CastSprite = nullptr;
    Gfx::TSprite* TravelSprite = nullptr;
    Gfx::TSprite* ImpactSprite = nullptr;
    int32_t SourceX = 0, SourceY = 0;
    int32_t TargetX = 0, TargetY = 0;
    uint32_t TotalLength = 0;
    uint32_t HitFrame = 0;
    uint32_t CastLength = 0, TravelLength = 0, ImpactLength = 0;
    bool Hit = false;
    bool Finished = false;
    int32_t SoundVolume = 0;
    bool Started = false;
    TScenario* Scenario = nullptr;  // map spells: whose viewing player sees what
    Data::TObjectList<TSpellDrawInfo> DrawInfos{true};
    int32_t CasterID = 0;
    int32_t TargetColumn = 0, TargetRow = 0;

    bool IsMapSpell() const;
    int32_t ID() const;

    // Binds the spell to its definition and fetches its sprites (safe on a worker thread).
    void SetPrototype(const TSpellPrototype* prototype, int32_t volume);
    void AcquireSprites();
    void ReleaseSprites();
    void Start(int32_t sourceX, int32_t sourceY, int32_t targetX, int32_t targetY);
    // One frame: sounds, the hit mark, the frame counter and the draw records.
    void Step();
    bool IsSourceVisible() const;
    bool IsImpactVisible() const;
    // The radius in cells of an area spell (33): what its caster's level reaches, else the
    // definition's tenth parameter.
    int32_t AreaRadius() const;

    // Drawing (spell_drawing.cpp). The offsets turn map or fight-screen pixels into the surface's.
    void BuildDrawInfos();
    void AddDrawInfo(int32_t kind, int32_t frame, Gfx::TSprite* sprite, float scaleX, float scaleY, float angle,
                     int32_t x, int32_t y, int32_t x2 = 0, int32_t y2 = 0);
    void Draw(Platform::Surface* surface, int32_t offsetX, int32_t offsetY);
    void DrawMapSpell(Platform::Surface* surface, int32_t offsetX, int32_t offsetY);
    void DrawCombatSpell(Platform::Surface* surface, int32_t offsetX, int32_t offsetY);

private:
    bool IsCellSeen(int32_t column, int32_t row) const;
    bool IsSquareSeen(int32_t radius) const;
    // 33: the circle of this cast, worked out on first use.
    mutable int32_t radius_ = 0;
    mutable bool radiusKnown_ = false;
};

// Spell 33's radius for a caster of level L: (P0 - P1 x (8 - L) / 100) / 2.
inline int32_t RevealRadius(const int16_t* P, int32_t L) { return (P[0] - P[1] * (8 - L) / 100) / 2; }

// Where spells take their sprites: the global spell sprite list, or a test's own (null: back to
// the global list).
void SetSpellSpriteList(Gfx::TSpriteList* list);
Gfx::TSpriteList* GetSpellSpriteList();

// A sprite's animation frames: one fewer when its last frame is only a base.
int32_t AnimationFrames(const Gfx::TSprite* sprite);

}  // namespace GameData
