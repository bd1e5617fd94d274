/*
 * Turns a spell definition into a timeline of frames and plays it one Step at a time. SetPrototype
 * has to come before Start, because it fetches the sprites whose frame counts Start turns into
 * phase lengths and a hit frame. Each Step then plays the sounds due at the phase borders, marks
 * the hit, moves the counter on and rebuilds the draw records. What the scenario's viewing player
 * can see decides whether a map spell is heard; combat spells, with IDs above 64, skip that test.
 */
#include "world/spell.h"

#include <cmath>

#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/spell_prototype.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "services/game_sound.h"
#include "world/fog.h"
#include "world/player.h"
#include "world/rule_helpers.h"
#include "world/scenario.h"

namespace GameData {

namespace {

Gfx::TSpriteList* gSpriteList = nullptr;

constexpr uint32_t kOrbitFrames = 160;  // 31 and 95: the missiles circle before they fall

// Frames of a phase: its sprite's animation frames times the repeat (a repeat below 1 counts
// as 1, so that no frame index divides by nothing); 0 without the sprite.
uint32_t PhaseLength(const Gfx::TSprite* sprite, int32_t repeat) {
    // Twelve animation frames with a repeat of 2 last 24 game frames; with a repeat of 0 they last
    // 12.
    return uint32_t(AnimationFrames(sprite)) * uint32_t(repeat < 1 ? 1 : repeat);
}

// Frames a missile needs for a distance at the definition's speed (percent); none when the
// speed is not above 0.
uint32_t TravelFrames(float distance, int32_t speed) {
    if (speed <= 0) return 0;
    // A speed of 500 means 5 pixels a frame, so 212 pixels take 42 frames, the fraction being
    // dropped.
    float factor = float(speed) * 0.01f;
    return uint32_t(std::trunc(distance / factor));
}

}  // namespace

// The 0 for a missing sprite gives its phase no length and makes the drawing code skip it.
int32_t AnimationFrames(const Gfx::TSprite* sprite) { return sprite ? sprite->DrawableFrames() : 0; }

// Change the list while no spell holds sprites: ReleaseSprites hands them to whichever list is
// current, not to the one they came from.
void SetSpellSpriteList(Gfx::TSpriteList* list) { gSpriteList = list; }

// The result is null when there is neither a set list nor global data, so callers test it.
Gfx::TSpriteList* GetSpellSpriteList() {
    if (gSpriteList) return gSpriteList;
    return Data2::GlobalData ? &Data2::GlobalData->SpellSpriteList() : nullptr;
}

TSpell::TSpell() = default;

TSpell::~TSpell() {
    ReleaseSprites();
    DrawInfos.Clear();
}

// A spell without a definition has ID 0 and therefore counts as a map spell.
bool TSpell::IsMapSpell() const { return ID() <= 64; }

int32_t TSpell::ID() const { return Prototype ? Prototype->ID : 0; }

// Sprites already held are kept by AcquireSprites, so binding to a different definition needs
// ReleaseSprites first.
void TSpell::SetPrototype(const TSpellPrototype* prototype, int32_t volume) {
    Prototype = prototype;
    SoundVolume = volume;
    Started = false;
    AcquireSprites();
}

void TSpell::AcquireSprites() {
    // One held sprite is enough to show that the fetch has been done, which keeps a repeated call
    // from taking the sprites twice.
    if (CastSprite || TravelSprite || ImpactSprite || !Prototype) return;
    Gfx::TSpriteList* list = GetSpellSpriteList();
    if (!list) return;
    for (auto [slot, id] : {std::pair{&CastSprite, Prototype->CastSprite}, std::pair{&TravelSprite, Prototype->TravelSprite},
                            std::pair{&ImpactSprite, Prototype->ImpactSprite}}) {
        *slot = list->Get(uint32_t(id));
        if (*slot) (*slot)->MoveToSurface(true);
    }
}

void TSpell::ReleaseSprites() {
    Gfx::TSpriteList* list = GetSpellSpriteList();
    for (Gfx::TSprite** slot : {&CastSprite, &TravelSprite, &ImpactSprite}) {
        // The slot is cleared even when there is no list, so that a later AcquireSprites starts
        // afresh.
        if (*slot && list) list->Release(*slot);
        *slot = nullptr;
    }
}

// Resets the counters and lays out the phases from the pixel distance and the sprites held now.
// Sprites fetched later do not lengthen a phase, so they must be there before this call.
void TSpell::Start(int32_t sourceX, int32_t sourceY, int32_t targetX, int32_t targetY) {
    SourceX = sourceX;
    SourceY = sourceY;
    TargetX = targetX;
    TargetY = targetY;
    Frame = 0;
    Hit = Finished = false;
    CastLength = TravelLength = ImpactLength = 0;
    Started = true;
    // A new cast may have another caster or level, so the cached radius is dropped.
    radiusKnown_ = false;
    if (!Prototype) return;

    const TSpellPrototype& p = *Prototype;
    const float dx = float(targetX - sourceX), dy = float(targetY - sourceY);
    const uint32_t travel = TravelFrames(std::sqrt(dx * dx + dy * dy), p.TravelSpeed);
    const uint32_t cast = PhaseLength(CastSprite, p.CastFrameRepeat);
    const uint32_t impact = PhaseLength(ImpactSprite, p.ImpactFrameRepeat);
    uint32_t extra = 0;
    // Where the hit falls on the timeline; a spell that does not choose hits halfway through.
    enum { kHalf, kAtEnd, kAfterTravel, kFourFifths, kAtStart, kMidImpact } hit = kHalf;
    switch (p.ID) {
        case msIceBolt:
        case msMagicBlade:
        case msArmourBreak:
        case msCripplingStrike:
        case msTreason:
        case msSlowness:
        case msFireWall:
        case msFireball:
        case csSmite:
        case csLightningArrow:
        case csAcidBolt:
        case csMagicBlade:
        case csArmourBreak:
        case csCripplingStrike:
        case csSlowness:
        case csFireWall:
        case csFireball:
            // The hit comes as the missile arrives: 40 frames of travel and 20 of impact give a
            // total of 60 and a hit at frame 40.
            TravelLength = travel, ImpactLength = impact, hit = kAfterTravel;
            break;
        case csManaTheft:
            // The impact is a fixed 100 frames, not a sprite's length, because the drawing spends
            // it shrinking the travel sprite at the caster.
            CastLength = cast, TravelLength = travel, ImpactLength = 100, hit = kAtEnd;
            break;
        case msShackles: case csChainLightning:
            TravelLength = travel, ImpactLength = impact, hit = kAtEnd;
            break;
        case msMeteorShower: case csClashOfWills:
            // The drawing launches twenty missiles 8 frames apart, so the last starts 152 frames
            // late; the extra 160 frames give it room to finish its impact before the spell ends.
            TravelLength = travel, ImpactLength = impact, extra = kOrbitFrames, hit = kAtEnd;
            break;
        case msTeleport:
            ImpactLength = impact, hit = kFourFifths;
            break;
        case msClairvoyance:
            // Doubled because the drawing lets a cell start its animation up to one full run late.
            ImpactLength = impact * 2, hit = kAtStart;
            break;
        case msSummonWolf:
            CastLength = cast, ImpactLength = impact, hit = kAtEnd;
            break;
        case msSummonSpirit:
            ImpactLength = impact, hit = kAtEnd;
            break;
        case csCrush:
            // The bolt falls from 300 pixels above and 50 to the right of the target.
            TravelLength = TravelFrames(std::sqrt(50.0f * 50.0f + 300.0f * 300.0f), p.TravelSpeed);
            // The hit falls in the middle of the impact: 60 frames of fall and 20 of impact give
            // frame 70.
            ImpactLength = impact, hit = kMidImpact;
            break;
        default:
            ImpactLength = impact;
            break;
    }
    TotalLength = CastLength + TravelLength + ImpactLength + extra;
    switch (hit) {
        case kHalf: HitFrame = TotalLength / 2; break;
        case kAtEnd: HitFrame = TotalLength; break;
        case kAfterTravel: HitFrame = CastLength + TravelLength; break;
        // Multiplying before dividing keeps the precision: a total of 52 gives 208 / 5 = 41.
        case kFourFifths: HitFrame = TotalLength * 4 / 5; break;
        case kAtStart: HitFrame = 0; break;
        case kMidImpact: HitFrame = TravelLength + ImpactLength / 2; break;
    }
}

void TSpell::Step() {
    if (!Finished && Prototype) {
        const TSpellPrototype& p = *Prototype;
        // The three sounds are tested separately, because phases of length 0 share a border:
        // without a cast phase, the cast and travel sounds both start in frame 0.
        if (Frame == 0 && p.CastSound && IsSourceVisible()) PlaySound(p.CastSound, SoundVolume);
        if (Frame == CastLength && p.TravelSound && IsSourceVisible()) PlaySound(p.TravelSound, SoundVolume);
        if (Frame == CastLength + TravelLength && p.ImpactSound && IsImpactVisible())
            PlaySound(p.ImpactSound, SoundVolume);
    }
    // True for a single step, so the caller has to look at it after each one. HitFrame is at most
    // TotalLength, so the hit comes before the finish.
    Hit = Frame == HitFrame && !Finished;
    // With a total of 60, the step that finds Frame at 61 finishes the spell, so a hit at frame 60
    // still gets its own step.
    if (Frame > TotalLength && !Finished)
        Finished = true;
    else
        ++Frame;
    // Built after the counter has moved, so the first Step after Start prepares the picture of
    // frame 1.
    BuildDrawInfos();
}

// Without a scenario or a viewing player nothing counts as seen.
bool TSpell::IsCellSeen(int32_t column, int32_t row) const {
    const TPlayer* viewer = Scenario ? Scenario->ViewingPlayer : nullptr;
    return viewer && viewer->IsCellVisible(column, row);
}

// One visible cell of the square is enough; a radius of 2 covers 5 by 5 cells. Scenario is used
// unchecked, so callers must have tested it.
bool TSpell::IsSquareSeen(int32_t radius) const {
    for (int32_t r = TargetRow - radius; r <= TargetRow + radius; ++r)
        for (int32_t c = TargetColumn - radius; c <= TargetColumn + radius; ++c)
            if (Scenario->IsOnMap(c, r) && IsCellSeen(c, r)) return true;
    return false;
}

bool TSpell::IsSourceVisible() const {
    if (!IsMapSpell()) return true;
    return IsCellSeen(SourceX / kCellSize, SourceY / kCellSize);
}

bool TSpell::IsImpactVisible() const {
    if (!IsMapSpell()) return true;
    if (!Scenario || !Scenario->ViewingPlayer) return false;
    switch (ID()) {
        // AddDrawInfo uses the same squares for these spells; keep the two alike, or a spell could
        // be heard and not drawn.
        case msWaveOfCourage: case msEarthquake: case msStorm: case msHail: case msTremors:
            return IsSquareSeen(2);
        case msHolyGround:
            return IsSquareSeen(1);
        case msTeleport:
            // The effect is drawn at both ends, so seeing either is enough.
            return IsCellSeen(SourceX / kCellSize, SourceY / kCellSize) || IsCellSeen(TargetColumn, TargetRow);
        case msClairvoyance: {
            const TPlayer* viewer = Scenario->ViewingPlayer;
            const TPlayer* current = Scenario->GetCurrentPlayer();
            // During the viewer's own turn or a friend's, the impact counts as visible whatever
            // the fog; otherwise one seen cell of the circle is needed.
            if (current == viewer) return true;
            int32_t relation = current ? current->GetRelation(viewer) : kRelationNone;
            if (relation == kRelationSelf || relation == kRelationFriend) return true;
            const int32_t r = AreaRadius();
            for (int32_t dy = -r; dy <= r; ++dy)
                for (int32_t dx = -r; dx <= r; ++dx)
                    if (dx * dx + dy * dy <= r * r + r && Scenario->IsOnMap(TargetColumn + dx, TargetRow + dy) &&
                        IsCellSeen(TargetColumn + dx, TargetRow + dy))
                        return true;
            return false;
        }
        default:
            return IsCellSeen(TargetColumn, TargetRow);
    }
}

int32_t TSpell::AreaRadius() const {
    if (!Prototype) return 0;
    if (Prototype->ID != msClairvoyance || !Scenario) return Prototype->Params[9];
    // Kept after the first use, so the circle stays the same if the caster's level changes during
    // the cast. CasterID must be set by then.
    if (!radiusKnown_) {
        // The circle of this cast: the definitions stay as they were loaded.
        const TUnit* caster = Scenario->Units.FindByID(CasterID);
        // With first parameters 10 and 100 and a caster of level 5, the radius is (10 - 100 * 3 /
        // 100) / 2 = 3 in whole numbers.
        radius_ = caster ? RevealRadius(Prototype->Params, caster->Stats.Level) : Prototype->Params[9];
        radiusKnown_ = true;
    }
    return radius_;
}

}  // namespace GameData
