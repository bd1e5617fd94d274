// `mkdata art-preview`: the map art seen as a player sees it. A small scene (ground, doodles, town
// with its flags) is drawn with the game's own sprite drawing into PNG files, beside sheets of
// every object sprite with its frames.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <map>
#include <set>
#include <string>

#include "engine/pixel_rows.h"
#include "engine/sprite_list.h"
#include "image_file.h"
#include "platform/bitmap.h"
#include "platform/pixel_format.h"
#include "platform/stream.h"
#include "registry.h"
#include "sample_art.h"
#include "icon_art.h"
#include "map_marks_art.h"
#include "widget_art.h"
#include "sample_pictures.h"
#include "unit_art.h"

namespace MkData::Art {

namespace {

// The target rows are 16-bit 5-6-5 colour with no alpha, so the top byte is set to 0xFF for each
// pixel; without it the PNG pixels would carry an alpha of zero.
Image ToImage(const Platform::Bitmap& b) {
    Image img(b.Width(), b.Height());
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) img.at(x, y) = 0xFF000000 | Platform::UnpackRGB565Pixel(uint16_t(b.GetPixel(x, y)));
    return img;
}

struct OpenList {
    Gfx::TSpriteList list{Gfx::slLazy};
    explicit OpenList(Bytes bytes) { list.OpenFromStream(new Platform::MemoryStream(std::move(bytes))); }
};

// Every sprite of a list, frames side by side, one row per sprite, over a grass-green ground.
void SheetOf(Gfx::TSpriteList& list, const std::string& path) {
    const int pad = 6;
    int width = 0, height = pad;
    std::vector<Gfx::TSprite*> sprites;
    // The first pass fetches each sprite once to measure it and keeps the pointer, since the
    // bitmap's size has to be known before anything is drawn. A sprite 40 wide with 3 frames needs
    // 6 + 46 * 3 = 144 pixels.
    for (const auto& e : list.Directory) {
        Gfx::TSprite* s = list.Get(e.ID);
        sprites.push_back(s);
        width = std::max(width, pad + (s->Width + pad) * s->FrameCount());
        height += s->Height + pad;
    }
    // Sprites with very long animations would make an enormous sheet, so the row is cut at 4000
    // pixels and the drawing loop leaves out the frames that no longer fit.
    width = std::min(width, 4000);
    Platform::Bitmap b(width, height);
    b.Fill(Gfx::PackRGB565(0x5C8236));
    int y = pad;
    for (Gfx::TSprite* s : sprites) {
        int x = pad;
        // The width was counted with FrameCount, but only DrawableFrames are drawn. For the
        // 144-pixel row the frames start at 6, 52 and 98, and the last ends at 138, still inside
        // the strict limit.
        for (int f = 0; f < s->DrawableFrames() && x + s->Width < width; ++f, x += s->Width + pad)
            s->DrawToBitmap(b, f, x, y, nullptr);
        y += s->Height + pad;
        // Pairs with the Get of the measuring pass; the sprite has to stay held until its frames
        // are drawn.
        list.Release(s);
    }
    SaveImage(ToImage(b), path);
    std::printf("%s\n", path.c_str());
}

// The position is where the hot spot goes, so drawing code subtracts the sprite's HotX and HotY to
// get the top-left corner.
struct Placed {
    int32_t sprite;
    int x, y;  // map pixels of the hot spot
    int frame = 0;
};

// A small map that shows every ground kind, a ridge, water, a road and a river, with the doodles
// standing on it the way a scenario would place them.
GroundPlan DemoPlan(std::vector<Placed>& doodles) {
    GroundPlan p;
    p.width = 24, p.height = 16, p.seed = 7;
    p.ground.assign(size_t(p.width) * p.height, grGrass);
    p.heights.assign(size_t(p.width) * p.height, 0);
    // Cells outside the plan are ignored here, while the height accessor below does no such check
    // and its callers must stay inside the grid. Later calls overwrite earlier ones, so the order
    // of the terrain blocks decides what wins.
    auto set = [&](int c, int r, Ground g) {
        if (c >= 0 && r >= 0 && c < p.width && r < p.height) p.ground[size_t(r) * p.width + c] = g;
    };
    auto height = [&](int c, int r) -> int16_t& { return p.heights[size_t(r) * p.width + c]; };
    // A ridge from the north-east down towards the middle, snow on its crest.
    for (int r = 0; r < p.height; ++r)
        for (int c = 0; c < p.width; ++c) {
            // Distance from the crest line, which starts at column 15 in row 2 and moves 0.9
            // columns east per row; dividing by 1.4 roughly turns the horizontal gap into a
            // perpendicular one.
            float d = std::abs((float(c) - 15) - (float(r) - 2) * 0.9f) / 1.4f;
            float along = std::clamp(1.2f - float(r) / 9.0f, 0.0f, 1.0f);
            // The crest sinks with each row southwards and the flanks lose 7 per unit of distance.
            // In row 2, column 17 gets about 43 - 10 = 33 and becomes snow, while column 18 gets
            // about 28 and becomes rock.
            float h = std::max(0.0f, 44 * along - 7 * d);
            height(c, r) = int16_t(h);
            if (h > 30) set(c, r, grSnow);
            else if (h > 18) set(c, r, grRock);
        }
    // A hill in the south-west.
    for (int r = 9; r < 16; ++r)
        for (int c = 0; c < 7; ++c) height(c, r) = int16_t(std::max(0.0f, 14 - 3.5f * std::hypot(float(c) - 2.5f, float(r) - 12.5f)));
    // A lake with shallows and reeds.
    for (int r = 9; r < 15; ++r)
        for (int c = 15; c < 23; ++c) {
            // An ellipse centred on cell 19,12, with rings picked by scaled distance. Along row
            // 12, column 21 gives 0.59 (water), column 22 gives 0.88 (shallows) and column 15
            // gives 1.18 (sand).
            float d = std::hypot((float(c) - 19) / 3.4f, (float(r) - 12) / 2.4f);
            if (d < 0.75f) set(c, r, grWater);
            else if (d < 1.05f) set(c, r, grShallows);
            else if (d < 1.3f) set(c, r, grSand);
        }
    // A forest in the north-west, meadows and a field of dirt.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            if (c + r < 9) set(c, r, grForest);
    // Row 7 of the meadow overlaps the town's paving at columns 9 and 10; the paving is set
    // afterwards and wins there.
    for (int r = 7; r < 10; ++r)
        for (int c = 9; c < 14; ++c) set(c, r, grMeadow);
    for (int r = 12; r < 15; ++r)
        for (int c = 9; c < 12; ++c) set(c, r, grDirt);
    // The town's paved cells.
    for (int r = 5; r < 8; ++r)
        for (int c = 8; c < 11; ++c) set(c, r, grPaving);
    // Points are in map pixels, 40 to a cell. The three lines meet at 380,330, thirty pixels below
    // the town's hot spot at 380,300, so moving the town means moving this point too.
    p.lines.push_back({{{380, 330}, {420, 420}, {470, 520}, {600, 560}, {760, 600}}, 18, true});
    p.lines.push_back({{{0, 300}, {200, 290}, {330, 320}, {380, 330}}, 14, false});
    p.lines.push_back({{{380, 330}, {400, 460}, {380, 640}}, 12, false});

    // Gives the centre of a 40-pixel cell: cell 9,7 becomes 380,300.
    auto at = [](int c, int r) { return std::pair{c * 40 + 20, r * 40 + 20}; };
    auto put = [&](int32_t s, int c, int r, int dx = 0, int dy = 0) {
        auto [x, y] = at(c, r);
        doodles.push_back({s, x + dx, y + dy});
    };
    put(osTown, 9, 7);
    const int forest[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}, {0, 1}, {1, 1}, {2, 1}, {4, 1}, {0, 2}, {1, 2},
                             {3, 2}, {0, 3}, {2, 3}, {1, 4}, {0, 5}};
    // The count must match the 16 cells above. The remainders shift each tree by up to 4 pixels
    // across and 3 down, so the forest shows no grid yet comes out the same each run: tree 4, in
    // cell 5,0, moves by -3,3 to 217,23.
    for (int i = 0; i < 16; ++i)
        put(i % 3 == 0 ? osPineGrove : i % 3 == 1 ? osPineTree : osOakTree, forest[i][0], forest[i][1], (i * 7) % 9 - 4,
            (i * 5) % 7 - 3);
    put(osOakTree, 7, 10), put(osBirchTree, 8, 11), put(osBirchTree, 13, 4), put(osDeadTree, 14, 1);
    put(osBush, 6, 9), put(osBush, 12, 10), put(osBush, 3, 8);
    put(osCrag, 16, 3), put(osBoulder, 13, 2), put(osStones, 11, 11);
    put(osReeds, 16, 13), put(osReeds, 21, 10), put(osReeds, 17, 10);
    put(osWindmill, 12, 14), put(osFarmhouse, 10, 13), put(osWatchtower, 19, 6);
    put(osRuin, 2, 12), put(osMine, 20, 2), put(osShrine, 5, 7);
    put(osCampfire, 14, 8), put(osMagicStone, 22, 7);
    return p;
}

// One map bitmap is painted in stages and saved after each, so scene.png contains the ground and
// fog.png contains the whole scene. Moving a drawing step across a SaveImage call changes which
// pictures show it.
int ArtPreview(const std::vector<std::string>& args) {
    if (args.size() != 1) throw std::runtime_error("usage: mkdata art-preview OUTDIR");
    std::string out = args[0];
    if (out.back() != '/') out += '/';
    auto clock = std::chrono::steady_clock::now();
    // How long each family takes to draw: `mkdata all` draws them for every test run.
    auto lap = [&clock](const char* what) {
        auto now = std::chrono::steady_clock::now();
        std::printf("%s: %lld ms\n", what,
                    (long long)std::chrono::duration_cast<std::chrono::milliseconds>(now - clock).count());
        // Restarting the clock makes each figure cover all work since the previous lap, so the
        // time for the player sprites also includes drawing and saving objects.png.
        clock = now;
    };
    OpenList objects(ObjectSpriteList());
    lap("object sprites");
    SheetOf(objects.list, out + "objects.png");
    OpenList players(PlayerSpriteList());
    lap("player sprites");
    SheetOf(players.list, out + "players.png");

    std::vector<Placed> doodles;
    GroundPlan plan = DemoPlan(doodles);
    auto tiles = BackgroundTiles(plan);
    lap("ground tiles");
    const int w = plan.width * 40, h = plan.height * 40;
    Platform::Bitmap map(w, h);
    // Tiles are 160 pixels, or 4 by 4 cells, stored row by row; the 24x16 plan gives 6 by 4 of
    // them. A plan size that is not a multiple of 4 would leave a strip at the right or bottom
    // unpainted.
    for (int ty = 0; ty < plan.height / 4; ++ty)
        for (int tx = 0; tx < plan.width / 4; ++tx)
            tiles[size_t(ty * (plan.width / 4) + tx)]->DrawToBitmap(map, 0, tx * 160, ty * 160, nullptr);
    SaveImage(ToImage(map), out + "ground.png");
    // Objects in the scenario's draw order: layer, then y, then x from the right.
    auto layerOf = [](int32_t sprite) {
        for (const DoodleArt& d : SampleDoodleArt())
            if (d.sprite == sprite) return d.drawLayer;
        // The layer for sprites missing from the doodle table. The cast gives both returns the
        // same type, which the lambda's deduced return type requires.
        return int16_t(10);
    };
    std::stable_sort(doodles.begin(), doodles.end(), [&](const Placed& a, const Placed& b) {
        if (layerOf(a.sprite) != layerOf(b.sprite)) return layerOf(a.sprite) < layerOf(b.sprite);
        if (a.y != b.y) return a.y < b.y;
        return a.x > b.x;
    });
    for (const Placed& d : doodles) {
        Gfx::TSprite* s = objects.list.Get(uint32_t(d.sprite));
        s->DrawToBitmap(map, d.frame, d.x - s->HotX, d.y - s->HotY, nullptr);
        objects.list.Release(s);
    }
    // Groups of each kind on the map, facing different ways, with a few walking and one lying.
    std::set<int32_t> unitIDs;
    // A unit sprite's ID is kind * 1000 + 100 + set * 10 + direction, so kind 3, set 4, direction
    // 2 is 3142. The IDs ending in 001 and 002 added below are the two portraits of each kind.
    for (int kind = 1; kind <= 8; ++kind)
        for (int set = 0; set < 10; ++set)
            for (int d = 0; d < 8; ++d) unitIDs.insert(kind * 1000 + 100 + set * 10 + d);
    for (int kind = 1; kind <= 8; ++kind) unitIDs.insert(kind * 1000 + 1), unitIDs.insert(kind * 1000 + 2);
    auto units = UnitSprites(unitIDs);
    lap("unit sprites");
    Gfx::TSpriteList unitList(0);
    // release() gives up the unique_ptr's hold, and from here on the sprites are reached through
    // the list.
    for (auto& u : units) unitList.Sprites.Add(u.release());
    // A plain search by ID that throws when nothing matches, so a missing sprite ends the command
    // instead of leaving a gap in a picture.
    auto unit = [&](int32_t id) -> Gfx::TSprite* {
        for (int i = 0; i < unitList.Sprites.Count(); ++i)
            if (unitList.Sprites[i]->ID == id) return unitList.Sprites[i];
        throw std::runtime_error("no unit sprite " + std::to_string(id));
    };
    struct Standing {
        int kind, set, dir, col, row, frame;
    } groups[] = {{1, 0, 0, 7, 8, 0}, {2, 2, 1, 8, 9, 3}, {3, 0, 7, 10, 9, 0}, {4, 2, 2, 13, 7, 2},
                  {5, 0, 6, 17, 8, 0}, {6, 0, 5, 15, 5, 0}, {7, 0, 0, 4, 9, 0}, {8, 4, 3, 12, 11, 2},
                  {1, 1, 0, 6, 12, 5}, {5, 8 - 6, 4, 18, 9, 1}};
    for (const Standing& g : groups) {
        Gfx::TSprite* s = unit(g.kind * 1000 + 100 + g.set * 10 + g.dir);
        // The wanted frame is held to the last drawable one, because sets differ in length and the
        // table above asks for frames without knowing how many there are.
        s->DrawToBitmap(map, std::min(g.frame, s->DrawableFrames() - 1), g.col * 40 + 20 - s->HotX, g.row * 40 + 20 - s->HotY,
                        nullptr);
    }
    // The town's flags in player 2's colours, a camp, a selected group with its marker and badge.
    {
        int hx, hy;
        // The call fills in the hot spot through its last two arguments, so it has to come before
        // MakeSprite reads them. Camp reuses the same two variables once the flags are drawn.
        auto flags = CityFlag(0, 2, 6, hx, hy);
        auto flag = MakeSprite(1, flags, hx, hy, false, Gfx::encWordRun);
        for (const FlagSpot& f : TownFlagSpots(osTown)) flag->DrawToBitmap(map, 2, 9 * 40 + 20 + f.dx - hx, 7 * 40 + 20 + f.dy - hy, nullptr);
        Canvas campPicture = Camp(1, hx, hy);
        auto camp = MakeSprite(2, {campPicture}, hx, hy, false, Gfx::encWordRun);
        camp->DrawToBitmap(map, 0, 3 * 40 + 20 - hx, 5 * 40 + 20 - hy, nullptr);
        // The marker belongs under the group's feet, but the knight in cell 7,8 is already on the
        // map; the marker is painted over it and the same sprite is then drawn again on top.
        auto marker = MakeSprite(3, GroundMarker(1, 4), 24, 12, false, Gfx::encWordRun);
        marker->DrawToBitmap(map, 1, 7 * 40 + 20 - 24, 8 * 40 + 20 - 12, nullptr);
        Gfx::TSprite* knight = unit(1100);
        knight->DrawToBitmap(map, 0, 7 * 40 + 20 - knight->HotX, 8 * 40 + 20 - knight->HotY, nullptr);
        auto badges = MakeSprite(4, {BadgeSheet(16, 16)}, 0, 0, false, Gfx::encWordRun);
        // Picks one 16x16 badge out of the sheet by clipping. The clip is 312..328 by 329..345 and
        // the sheet is drawn at 280,313, so what shows is the sheet's area starting at 32,16:
        // third column, second row.
        Platform::TRect cellClip{7 * 40 + 20 - 20 + 32, 0, 7 * 40 + 20 - 20 + 48, 0};
        cellClip.top = 8 * 40 + 20 + 21 - 16 - 16, cellClip.bottom = cellClip.top + 16;
        badges->DrawToBitmap(map, 0, cellClip.left - 32, cellClip.top - 16, &cellClip);
    }
    SaveImage(ToImage(map), out + "scene.png");
    // The fog over the scene: clear around the groups, seen before further out, black beyond.
    {
        std::vector<int> fog(size_t(plan.width) * plan.height, 0);
        for (int r = 0; r < plan.height; ++r)
            for (int c = 0; c < plan.width; ++c) {
                // Distance from cell 10,8, with rows weighted more, plus a repeatable jitter of 0
                // to 1.2 that roughens the border. Cell 14,8 gives 4 + 0.6 and is visible (2);
                // cell 17,8 gives 7 + 0.9 and is only seen (1).
                float d = std::hypot(float(c) - 10, (float(r) - 8) * 1.3f);
                float n = float((c * 7 + r * 13) % 5) * 0.3f;
                fog[size_t(r) * plan.width + c] = d + n < 6 ? 2 : d + n < 10 ? 1 : 0;
            }
        // Cells beyond the map count as never seen, so the fog also closes in along the map's
        // border.
        auto state = [&](int c, int r) { return c < 0 || r < 0 || c >= plan.width || r >= plan.height ? 0 : fog[size_t(r) * plan.width + c]; };
        std::map<int, std::unique_ptr<Gfx::TSprite>> tiles;
        auto tile = [&](int mask, bool black) -> Gfx::TSprite* {
            // Each different edge picture is built once and then reused. A mask has nine bits, at
            // most 0x1FF, so 0x400 keeps the black tiles apart from the others.
            auto& t = tiles[mask | (black ? 0x400 : 0)];
            if (!t) t = MakeSprite(1, {FogEdge(mask, black)}, 0, 0, true, Gfx::encRaw);
            return t.get();
        };
        for (int r = 0; r < plan.height; ++r)
            for (int c = 0; c < plan.width; ++c) {
                int visible = 0, seen = 0;
                for (int b = 0; b < 9; ++b) {
                    // Bit b stands for one cell of the 3x3 block around c,r, row by row from the
                    // north-west, with bit 4 the cell itself. If only the eastern neighbour is not
                    // visible, bit 5 is missing and the mask is 0x1DF.
                    int s = state(c + b % 3 - 1, r + b / 3 - 1);
                    if (s == 2) visible |= 1 << b;
                    if (s >= 1) seen |= 1 << b;
                }
                // A full mask needs no fog at all. The black tile goes on second so that it covers
                // the lighter fog where both apply.
                if (visible != 0x1FF) tile(visible, false)->DrawToBitmap(map, 0, c * 40, r * 40, nullptr);
                if (seen != 0x1FF) tile(seen, true)->DrawToBitmap(map, 0, c * 40, r * 40, nullptr);
            }
        SaveImage(ToImage(map), out + "fog.png");
    }
    // Every kind: standing in the eight facings, then a walk, a death, a cast; fight sprites below.
    for (bool fight : {false, true}) {
        const int cell = fight ? 120 : 64;
        Platform::Bitmap sheet(cell * 12, cell * 16);
        sheet.Fill(Gfx::PackRGB565(0x5C8236));
        for (int kind = 1; kind <= 8; ++kind)
            for (int row = 0; row < 2; ++row) {
                int y = ((kind - 1) * 2 + row) * cell + cell * 3 / 4;
                for (int i = 0; i < 12; ++i) {
                    int set = fight ? 5 : 0, dir = i % 8, frame = 0;
                    // The last four columns of the upper row show the cast, frames 0, 2, 4 and 6,
                    // in direction 1.
                    if (row == 0 && i >= 8) set = fight ? 8 : 4, dir = 1, frame = (i - 8) * 2;
                    if (row == 1) {
                        set = (fight ? 5 : 0) + (i < 8 ? 2 : 1);
                        dir = i < 8 ? 1 : 0;
                        // The lower row walks through frames 0 to 7, then shows the death at 0, 2,
                        // 4 and 5; the -1 turns the last step from 6 into 5.
                        frame = i < 8 ? i : (i - 8) * 2 + (i == 11 ? -1 : 0);
                    }
                    Gfx::TSprite* s = unit(kind * 1000 + 100 + set * 10 + dir);
                    s->DrawToBitmap(sheet, std::min(frame, s->DrawableFrames() - 1), i * cell + cell / 2 - s->HotX, y - s->HotY,
                                    nullptr);
                }
            }
        SaveImage(ToImage(sheet), out + (fight ? "units_fight.png" : "units_map.png"));
    }
    Platform::Bitmap faces(8 * 104, 140);
    faces.Fill(Gfx::PackRGB565(0x303030));
    for (int kind = 1; kind <= 8; ++kind) {
        unit(kind * 1000 + 2)->DrawToBitmap(faces, 0, (kind - 1) * 104 + 4, 4, nullptr);
        unit(kind * 1000 + 1)->DrawToBitmap(faces, 0, (kind - 1) * 104 + 36, 104, nullptr);
    }
    SaveImage(ToImage(faces), out + "portraits.png");
    std::printf("%sground.png\n%sscene.png\n", out.c_str(), out.c_str());
    // Cursors, spell icons and animations, plaques, on a mid-grey ground.
    {
        Platform::Bitmap sheet(27 * 36 + 4, 4 * 56);
        sheet.Fill(Gfx::PackRGB565(0x506050));
        for (int slot = 0; slot < 27; ++slot) {
            int hx, hy;
            auto s1 = MakeSprite(1, {CursorPicture(slot, hx, hy)}, hx, hy, false, Gfx::encWordRun);
            s1->DrawToBitmap(sheet, 0, 4 + slot * 36, 4, nullptr);
        }
        const int spells[19] = {1, 3, 14, 23, 33, 12, 21, 60, 36, 65, 67, 78, 66, 83, 85, 93, 76, 99, 120};
        for (int i = 0; i < 19; ++i) {
            MakeSprite(1, {SpellIcon(spells[i])}, 0, 0)->DrawToBitmap(sheet, 0, 4 + i * 36, 44, nullptr);
            // Here the position is the picture's top-left corner, as the hot spot is not
            // subtracted; the 50-pixel step keeps the 19 animations inside the 976-pixel sheet.
            auto anim = MakeSprite(1, SpellAnimation(spells[i], 4, 4), 24, 24, true);
            anim->DrawToBitmap(sheet, 2, 4 + i * 50, 80, nullptr);
        }
        for (int i = 0; i < 12; ++i) MakeSprite(1, {Plaque(32, 32, 1000 + i * 5)}, 0, 0, false, Gfx::encWordRun)->DrawToBitmap(sheet, 0, 4 + i * 36, 134, nullptr);
        for (int t = 0; t < 8; ++t) MakeSprite(1, {BookTab(34, 46, t)}, 0, 0, false, Gfx::encWordRun)->DrawToBitmap(sheet, 0, 560 + t * 40, 134, nullptr);
        MakeSprite(1, {IconFrame(36)}, 0, 0, false, Gfx::encWordRun)->DrawToBitmap(sheet, 0, 890, 134, nullptr);
        // Drawn after the frame and two pixels further in, so the icon sits inside its border.
        MakeSprite(1, {SpellIcon(60)}, 0, 0)->DrawToBitmap(sheet, 0, 892, 136, nullptr);
        MakeSprite(1, {CheckBox(32, false)}, 0, 0, false, Gfx::encWordRun)->DrawToBitmap(sheet, 0, 450, 134, nullptr);
        MakeSprite(1, {CheckBox(32, true)}, 0, 0, false, Gfx::encWordRun)->DrawToBitmap(sheet, 0, 490, 134, nullptr);
        SaveImage(ToImage(sheet), out + "icons.png");
    }
    // The minimap's panel with the thumbnail fitted into its window, as the minimap shows it.
    const int tw = 137, th = std::min(110, plan.height * 137 / plan.width);
    auto thumb = GroundThumbnail(plan, tw, th);
    auto panel = MakeSprite(1, {MinimapPanel(183, 153)}, 0, 0, false, Gfx::encWordRun);
    Platform::Bitmap tb(183, 153);
    tb.Fill(Gfx::PackRGB565(0x202020));
    panel->DrawToBitmap(tb, 0, 0, 0, nullptr);
    thumb->DrawToBitmap(tb, 0, 22, 18 + (110 - th) / 2, nullptr);
    SaveImage(ToImage(tb), out + "minimap.png");
    return 0;
}

}  // namespace

MKDATA_COMMAND("art-preview", "OUTDIR", "draw the map art (objects, a sample scene, its ground) into PNG files",
               ArtPreview);

}  // namespace MkData::Art
