// Step "sample pictures": the five sprite lists of the definitions.
#include "sample_pictures.h"
#include "screen_pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "definitions_tables.h"
#include "fight_art.h"
#include "frontend_pictures.h"
#include "sprite_frames.h"
#include "icon_art.h"
#include "landscape_art.h"
#include "map_marks_art.h"
#include "panel_art.h"
#include "parallel.h"
#include "sample_art.h"
#include "unit_art.h"
#include "widget_art.h"
#include "engine/gfx_encode.h"
#include "engine/pixel_rows.h"
#include "definitions/game_definitions_tables.h"
#include "definitions/main_data.h"
#include "platform/stream.h"

namespace MkData {

uint32_t PlayerColor(int index) {
    static const uint32_t colors[5] = {0xFF909090, 0xFF2850D0, 0xFFD02828, 0xFF28A040, 0xFFE0C020};
    return colors[(index >= 0 && index < 5) ? index : 0];
}

static uint16_t To565(uint32_t argb) {
    uint16_t p = Gfx::PackRGB565(argb);
    return p == SamplePictureKey ? uint16_t(p ^ 0x0020) : p;  // keep the key for transparency only
}

std::unique_ptr<Gfx::TSprite> MakeSprite(int32_t id, const std::vector<Canvas>& frames, int hotX, int hotY,
                                         bool blended, uint8_t encoding) {
    if (frames.empty()) throw std::logic_error("a sprite needs a frame");
    auto sprite = std::make_unique<Gfx::TSprite>();
    const int w = frames[0].Width(), h = frames[0].Height();
    // Blend byte 1 mixes by alpha.
    sprite->CreateBlank(w, h, blended ? uint16_t(0x0120) : uint16_t(16));
    sprite->EncodingWord = encoding;
    sprite->ID = id;
    sprite->HotX = int16_t(hotX);
    sprite->HotY = int16_t(hotY);
    if (!blended) sprite->ColorKey = SamplePictureKey;
    bool shadows = false;
    for (const Canvas& c : frames) shadows = shadows || (!blended && c.HasShadow());
    if (shadows) sprite->ShadowKey = 0;
    sprite->Frames.clear();
    std::vector<uint8_t> pixels(size_t(w) * h * (blended ? 4 : 2));
    for (const Canvas& c : frames) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t v = c.Get(x, y);
                if (blended) {
                    uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
                    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
                } else {
                    uint16_t p = (v >> 24) < 128 ? SamplePictureKey : To565(v);
                    pixels[(size_t(y) * w + x) * 2] = uint8_t(p);
                    pixels[(size_t(y) * w + x) * 2 + 1] = uint8_t(p >> 8);
                }
            }
        // A shadow pixel under a visible one would darken the picture itself.
        std::vector<uint8_t> dark;
        if (shadows) {
            dark.assign(size_t(w) * h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) dark[size_t(y) * w + x] = c.Shadow(x, y) && (c.Get(x, y) >> 24) < 128;
        }
        sprite->Frames.push_back(Gfx::EncodeFrame(*sprite, pixels.data(), shadows ? dark.data() : nullptr));
    }
    return sprite;
}

Bytes SpriteListRecord(uint32_t listID, const std::vector<std::unique_ptr<Gfx::TSprite>>& sprites) {
    Platform::MemoryStream s;
    s.WriteValue<uint32_t>(listID);
    s.WriteValue<uint32_t>(0x4C584647);  // "GFXL"
    s.WriteValue<int32_t>(int32_t(sprites.size()));
    int64_t directory = s.GetPosition();
    std::vector<uint8_t> zeros(20 * sprites.size(), 0);
    s.WriteBuffer(zeros.data(), int64_t(zeros.size()));
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (const auto& sprite : sprites) {
        entries.emplace_back(uint32_t(sprite->ID), uint32_t(s.GetPosition()));
        sprite->SaveToStream(s);
    }
    s.SetPosition(directory);
    for (const auto& [id, offset] : entries) {
        s.WriteValue<uint32_t>(id);
        s.WriteValue<uint32_t>(0);
        s.WriteValue<uint32_t>(0);
        s.WriteValue<uint32_t>(offset);
        s.WriteValue<uint32_t>(0);
    }
    return s.Bytes();
}

namespace {








// A blended sprite whose colours are already multiplied by their alpha: drawn over the screen
// rather than added to it.
std::unique_ptr<Gfx::TSprite> Premultiplied(std::unique_ptr<Gfx::TSprite> sprite) {
    sprite->FormatWord = uint16_t(Gfx::blendPremultiplied << 8 | 32);
    return sprite;
}




// The front-end list: cursors, the loading picture and the tooltip background.
std::vector<std::unique_ptr<Gfx::TSprite>> MenuSprites(const std::set<int32_t>& ids) {
    std::vector<std::unique_ptr<Gfx::TSprite>> out;
    for (int32_t id : ids) {
        int slot = id - 1;
        if (slot == Data2::msLoadingPicture) {
            Canvas c = PaintLandscape(800, 600, Scenery::Dusk, 1);
            Canvas bar = Ornament(420, 40);
            c.Draw(bar, 190, 520);
            DitherFor565(c);
            out.push_back(MakeSprite(id, {c}, 0, 0, false, Gfx::encLZRW1KH));
        } else if (slot == Data2::msTooltipBackground) {
            // A texture, so that the tooltip and the message log can stretch it; premultiplied
            // alpha lays it over the screen (the other blended rule adds it).
            out.push_back(Premultiplied(MakeSprite(id, {MultipliedByAlpha(TooltipTexture(256, 64))}, 0, 0, true)));
        } else if (slot == Data2::msClickMarker) {
            // Blended, so that the move to video memory has a sprite to move.
            out.push_back(MakeSprite(id, ClickMarker(4), 16, 16, true));
        } else {
            int hotX, hotY;
            Canvas c = CursorPicture(slot, hotX, hotY);
            out.push_back(MakeSprite(id, {c}, hotX, hotY, false, Gfx::encWordRun));
        }
    }
    return out;
}

// Sizes of the interface positions that their users fix (position = ID - 1 in the sample).
struct InterfaceShape {
    int w, h, frames;
};
InterfaceShape InterfaceShapeOf(int position, int badgeW, int badgeH) {
    if (position >= 1 && position <= 4) return {16, 16, 1};       // city selection corners
    if (position >= 5 && position <= 9) return {40, 20, 1};       // group ground markers
    if (position >= 10 && position <= 1033) return {40, 40, 1};   // fog edge tiles
    if (position >= 1034 && position <= 1038) return {80, 80, 1}; // unfolded camps
    if (position >= 1039 && position <= 1043) return {80, 80, 4}; // camp animations
    if (position == 1053) return {183, 153, 1};                   // minimap panel
    // Parchments: the sideways one takes yes/no questions up to 572 pixels wide, the downward one
    // the talk dialog's pages; each roller reaches a little past its parchment.
    if (position == 1082) return {600, 140, 1};
    if (position == 1083) return {20, 160, 1};
    if (position == 1084) return {400, 440, 1};
    if (position == 1085) return {440, 20, 1};
    if (position == 1086) return {88, 88, 1};                     // portrait frame
    if (position == 1092) return {568, 456, 1};                   // the book
    if (position == Data2::kBadgeSheet) return {3 * badgeW, 5 * badgeH, 1};
    return {32, 32, 1};
}

// The sprites of the map screen's panels, by position; nullptr for the other positions.
std::unique_ptr<Gfx::TSprite> PanelSprite(int32_t id, int position) {
    using namespace Art;
    auto keyed = [id](const Canvas& c, int hotX, int hotY) { return MakeSprite(id, {c}, hotX, hotY, false, Gfx::encWordRun); };
    auto veil = [id](const Canvas& c, int hotX, int hotY) {
        return Premultiplied(MakeSprite(id, {MultipliedByAlpha(c)}, hotX, hotY, true, Gfx::encRaw));
    };
    // Blended: the map turns them towards each step, which only the device can do.
    if (position >= kPathArrows && position < kPathArrows + 3) return veil(PathArrow(position - kPathArrows, 32), 16, 16);
    if (position == kPadBackground) return keyed(CommandPadBackground(145), 0, 0);
    if (position >= kOwnerFrames && position < kOwnerFrames + 5) return keyed(PanelFrame(88, 4, PlayerColor(position - kOwnerFrames)), 4, 4);
    if (position >= kUnitPanels && position < kUnitPanels + 3) {
        static const int sizes[3][2] = {{238, 114}, {201, 132}, {194, 132}};
        const int side = position - kUnitPanels;
        return keyed(UnitPanelBackground(side, sizes[side][0], sizes[side][1]), 0, 0);
    }
    if (position == kGaugeGroove) return keyed(GaugeGroove(16, 46), 0, 0);
    if (position >= kGauges && position < kGauges + 4) {
        static const uint32_t colours[4] = {0xFFD03030, 0xFFE8C030, 0xFF3070E0, 0xFF40B050};
        return MakeSprite(id, GaugeFill(colours[position - kGauges], 7, 53, 4), 0, 0, false, Gfx::encWordRun);
    }
    if (position == kDeathOverlay) return veil(DeathOverlay(80), 0, 0);
    if (position == kDimmingOverlay) return veil(DimmingOverlay(80), 0, 0);
    // Narrow, so that the name below the portrait stays clear of it.
    if (position == kPlainPortraitFrame) return keyed(PanelFrame(88, 4, 0), 4, 4);
    if (position == kHighlightOverlay) return veil(HighlightOverlay(88, 4), 4, 4);
    if (position == kSpellBookButtons || position == kSpellBookButtons + 1)
        return keyed(SpellBookButton(24, position == kSpellBookButtons + 1), 0, 0);
    if (position >= kPadIcons && position < kPadIcons + 14)
        return keyed(CommandPadIcon((position - kPadIcons) / 2, (position - kPadIcons) % 2 == 1, 34), 0, 0);
    return nullptr;
}

// The interface sprites of the adventure map, by position; nullptr for the other positions.
std::unique_ptr<Gfx::TSprite> MapMarkSprite(int32_t id, int position, int badgeW, int badgeH) {
    using namespace Art;
    int hotX = 0, hotY = 0;
    if (position >= kSelectionCornerSprites && position < kSelectionCornerSprites + 4)
        return MakeSprite(id, {SelectionCorner(position - kSelectionCornerSprites, 16)}, 8, 8, false, Gfx::encWordRun);
    if (position >= kGroundMarkerSprites && position < kGroundMarkerSprites + 5)
        return MakeSprite(id, GroundMarker(position - kGroundMarkerSprites, 4), 24, 12, false, Gfx::encWordRun);
    if (position >= kFogShadeTiles && position < kFogShadeTiles + 1024) {
        // Soft edges: both kinds are blended over the map. The game draws blended interface
        // sprites as textures, where only the premultiplied rule darkens (a mixed one adds), so
        // their colours are stored multiplied by alpha.
        const int mask = position - kFogShadeTiles;
        // Amid cells never seen the black is solid: a plain tile, copied over the shade beneath
        // it, which it hides. (Amid explored cells there is none: the table leaves it out.)
        if (mask == 0x200) return MakeSprite(id, {FogEdge(0, true)}, 0, 0, false, Gfx::encRaw);
        return Premultiplied(MakeSprite(id, {MultipliedByAlpha(FogEdge(mask & 0x1FF, mask & 0x200))}, 0, 0, true,
                                        Gfx::encRaw));
    }
    if (position >= kCampSprites && position < kCampSprites + 5) {
        Canvas c = Camp(position - kCampSprites, hotX, hotY);
        return MakeSprite(id, {c}, hotX, hotY, false, Gfx::encWordRun);
    }
    if (position >= kCampAnimations && position < kCampAnimations + 5) {
        auto frames = CampUnfolding(position - kCampAnimations, 6, hotX, hotY);
        return MakeSprite(id, frames, hotX, hotY, false, Gfx::encWordRun);
    }
    if (position == kMinimapPanel) return MakeSprite(id, {MinimapPanel(183, 153)}, 0, 0, false, Gfx::encWordRun);
    if (position == Data2::kBadgeSheet) return MakeSprite(id, {BadgeSheet(badgeW, badgeH)}, 0, 0, false, Gfx::encWordRun);
    if (position >= kCityFlagSprites && position < kCityFlagSprites + 20) {
        const int k = position - kCityFlagSprites;
        auto frames = CityFlag(k / 5, k % 5, 6, hotX, hotY);
        return MakeSprite(id, frames, hotX, hotY, false, Gfx::encWordRun);
    }
    if (position == kWeatherOverlaySprite) return MakeSprite(id, {WeatherMist(256)}, 0, 0, true, Gfx::encRaw);
    return PanelSprite(id, position);
}

std::vector<std::unique_ptr<Gfx::TSprite>> InterfaceSprites(const std::set<int32_t>& ids, int badgeW, int badgeH) {
    const std::vector<int32_t> list(ids.begin(), ids.end());
    std::vector<std::unique_ptr<Gfx::TSprite>> out(list.size());
    ParallelFor(list.size(), [&](size_t i) {
        const int32_t id = list[i];
        const int position = id - 1;
        if ((out[i] = MapMarkSprite(id, position, badgeW, badgeH))) return;
        if ((out[i] = ScreenInterfaceSprite(id, position))) return;
        if ((out[i] = FightInterfaceSprite(id, position))) return;
        InterfaceShape shape = InterfaceShapeOf(position, badgeW, badgeH);
        std::vector<Canvas> frames;
        // Flat tiles and parchments as byte runs, keyed shapes as word runs. Compressed rows are
        // drawn opaque and only whole, which unrolling parchments and the book are not.
        uint8_t encoding = Gfx::encByteRun;
        if (position == 1083 || position == 1085) {
            encoding = Gfx::encWordRun;
            frames = Roller(shape.w, shape.h, 4);
        } else if (position == 1082 || position == 1084) {
            frames.push_back(Parchment(shape.w, shape.h, position == 1082, uint32_t(position)));
        } else if (position == 1086) {
            // Drawn with its hot spot on the portrait's top-left corner, inside its moulding, which
            // reaches 4 pixels past the 80-pixel portrait: the talk page writes the speaker's name
            // 5 pixels below it.
            out[i] = MakeSprite(id, {PortraitFrame(shape.w, 5)}, 4, 4, false, Gfx::encWordRun);
            return;
        } else if (position == 1087) {
            encoding = Gfx::encWordRun;
            frames.push_back(CheckBox(shape.w, false));
        } else if (position == 1092) {
            encoding = Gfx::encWordRun;
            frames = Book(shape.w, shape.h);
        } else if (position == 1093) {
            out[i] = MakeSprite(id, {IconFrame(36)}, 2, 2, false, Gfx::encWordRun);
            return;
        } else if (position >= 1094 && position <= 1101) {
            // The spell book's tabs by school (the table puts the battle mage first), the diary's.
            // They hang from y 386 of the 456-pixel book, under it: long enough that their ends
            // show below its lower edge, the selected one 17 pixels lower than the others.
            out[i] = MakeSprite(id, {BookTab(34, 110, position - 1094)}, 0, 0, false, Gfx::encWordRun);
            return;
        } else {
            encoding = Gfx::encWordRun;
            for (int f = 0; f < shape.frames; ++f) frames.push_back(Plaque(shape.w, shape.h, id + f));
        }
        out[i] = MakeSprite(id, frames, shape.w / 2, shape.h / 2, false, encoding);
    });
    return out;
}

// Window pictures: the briefing background and the credits pictures are full screen; the
// encyclopedia pictures are large portraits; everything else a framed placeholder.
std::vector<std::unique_ptr<Gfx::TSprite>> WindowPictures(const std::set<int32_t>& ids) {
    std::vector<std::unique_ptr<Gfx::TSprite>> out;
    for (int32_t id : ids) {
        if (auto screen = ScreenWindowPicture(id)) {
            out.push_back(std::move(screen));
        } else if (auto fight = FightWindowPicture(id)) {
            out.push_back(std::move(fight));
        } else if (IsFrontEndPicture(id)) {
            out.push_back(FrontEndPicture(id));
        } else if (id == 10) {  // briefing: bottom ornament
            out.push_back(MakeSprite(id, {Ornament(350, 60)}, 0, 0, false, Gfx::encWordRun));
        } else if (id == 11) {  // briefing: top ornament, blended so that it is drawn as a texture
            out.push_back(Premultiplied(MakeSprite(id, {MultipliedByAlpha(Ornament(350, 40))}, 0, 0, true, Gfx::encLZRW1KH)));
        } else if (id == 9) {
            out.push_back(MakeSprite(id, {BriefingBackground(800, 600)}, 0, 0, false, Gfx::encLZRW1KH));
        } else if (id >= 201 && id <= 299) {
            static const Scenery scenes[4] = {Scenery::Meadow, Scenery::Dusk, Scenery::Forest, Scenery::Snow};
            Canvas c = PaintLandscape(800, 600, scenes[id % 4], uint32_t(id));
            DitherFor565(c);
            out.push_back(MakeSprite(id, {c}, 0, 0, false, Gfx::encLZRW1KH));
        } else if (id >= 101 && id <= 199) {
            Canvas c = UnitEncyclopediaPicture(id - 100, 240, 240);
            DitherFor565(c);
            out.push_back(MakeSprite(id, {c}, 0, 0, false, Gfx::encByteRun));
        } else {
            out.push_back(MakeSprite(id, {Plaque(128, 96, id)}, 0, 0, false, Gfx::encWordRun));
        }
    }
    return out;
}

std::vector<std::unique_ptr<Gfx::TSprite>> SpellSprites(const std::set<int32_t>& ids) {
    std::vector<std::unique_ptr<Gfx::TSprite>> out;
    for (int32_t id : ids) {
        const int spell = id / 10, phase = id % 10;
        if (phase == 1) {
            out.push_back(MakeSprite(id, {SpellIcon(spell)}, 0, 0));
            continue;
        }
        // Animations are blended: their glow mixes with the map.
        out.push_back(MakeSprite(id, SpellAnimation(spell, phase, 4), 24, 24, true, Gfx::encLZRW1KH));
    }
    return out;
}

void WritePictures(DataSet& set) {
    using namespace Data2;
    DefinitionNeeds needs = ReadDefinitionNeeds(set);
    set.AddMember("graphics", needs.index[dfMenuSpriteList], SpriteListRecord(1, MenuSprites(needs.menuSprites)));
    set.AddMember("graphics", needs.index[dfInterfaceSpriteList],
                  SpriteListRecord(2, InterfaceSprites(needs.interfaceSprites, needs.badgeCellWidth,
                                                       needs.badgeCellHeight)));
    // The merchants' rooms are named by the scenarios, not by the definitions.
    for (int i = 0; i < kMerchantRooms; ++i) needs.windowPictures.insert(kMerchantRoomPictures + i);
    set.AddMember("graphics", needs.index[dfWindowPictureList], SpriteListRecord(3, WindowPictures(needs.windowPictures)));
    set.AddMember("graphics", needs.index[dfUnitSpriteList], SpriteListRecord(4, UnitSprites(needs.unitSprites)));
    set.AddMember("graphics", needs.index[dfSpellSpriteList], SpriteListRecord(5, SpellSprites(needs.spellSprites)));
}

}  // namespace

MKDATA_STEP(400, "sample pictures", WritePictures);

}  // namespace MkData
