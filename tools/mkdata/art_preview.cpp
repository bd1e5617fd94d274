// `mkdata art-preview`: the map art seen as a player sees it. A small scene (ground, doodles, town
// with its flags) is drawn with the game's own sprite drawing into PNG files, beside sheets of
// every object sprite with its frames.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/pixel_rows.h"
#include "engine/sprite_list.h"
#include "image_file.h"
#include "platform/bitmap.h"
#include "platform/pixel_format.h"
#include "platform/stream.h"
#include "registry.h"
#include "sample_art.h"
#include "sample_pictures.h"

namespace MkData::Art {

namespace {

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
    for (const auto& e : list.Directory) {
        Gfx::TSprite* s = list.Get(e.ID);
        sprites.push_back(s);
        width = std::max(width, pad + (s->Width + pad) * s->FrameCount());
        height += s->Height + pad;
    }
    width = std::min(width, 4000);
    Platform::Bitmap b(width, height);
    b.Fill(Gfx::PackRGB565(0x5C8236));
    int y = pad;
    for (Gfx::TSprite* s : sprites) {
        int x = pad;
        for (int f = 0; f < s->DrawableFrames() && x + s->Width < width; ++f, x += s->Width + pad)
            s->DrawToBitmap(b, f, x, y, nullptr);
        y += s->Height + pad;
        list.Release(s);
    }
    SaveImage(ToImage(b), path);
    std::printf("%s\n", path.c_str());
}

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
    auto set = [&](int c, int r, Ground g) {
        if (c >= 0 && r >= 0 && c < p.width && r < p.height) p.ground[size_t(r) * p.width + c] = g;
    };
    auto height = [&](int c, int r) -> int16_t& { return p.heights[size_t(r) * p.width + c]; };
    // A ridge from the north-east down towards the middle, snow on its crest.
    for (int r = 0; r < p.height; ++r)
        for (int c = 0; c < p.width; ++c) {
            float d = std::abs((float(c) - 15) - (float(r) - 2) * 0.9f) / 1.4f;
            float along = std::clamp(1.2f - float(r) / 9.0f, 0.0f, 1.0f);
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
            float d = std::hypot((float(c) - 19) / 3.4f, (float(r) - 12) / 2.4f);
            if (d < 0.75f) set(c, r, grWater);
            else if (d < 1.05f) set(c, r, grShallows);
            else if (d < 1.3f) set(c, r, grSand);
        }
    // A forest in the north-west, meadows and a field of dirt.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            if (c + r < 9) set(c, r, grForest);
    for (int r = 7; r < 10; ++r)
        for (int c = 9; c < 14; ++c) set(c, r, grMeadow);
    for (int r = 12; r < 15; ++r)
        for (int c = 9; c < 12; ++c) set(c, r, grDirt);
    // The town's paved cells.
    for (int r = 5; r < 8; ++r)
        for (int c = 8; c < 11; ++c) set(c, r, grPaving);
    p.lines.push_back({{{380, 330}, {420, 420}, {470, 520}, {600, 560}, {760, 600}}, 18, true});
    p.lines.push_back({{{0, 300}, {200, 290}, {330, 320}, {380, 330}}, 14, false});
    p.lines.push_back({{{380, 330}, {400, 460}, {380, 640}}, 12, false});

    auto at = [](int c, int r) { return std::pair{c * 40 + 20, r * 40 + 20}; };
    auto put = [&](int32_t s, int c, int r, int dx = 0, int dy = 0) {
        auto [x, y] = at(c, r);
        doodles.push_back({s, x + dx, y + dy});
    };
    put(osTown, 9, 7);
    const int forest[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}, {0, 1}, {1, 1}, {2, 1}, {4, 1}, {0, 2}, {1, 2},
                             {3, 2}, {0, 3}, {2, 3}, {1, 4}, {0, 5}};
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

int ArtPreview(const std::vector<std::string>& args) {
    if (args.size() != 1) throw std::runtime_error("usage: mkdata art-preview OUTDIR");
    std::string out = args[0];
    if (out.back() != '/') out += '/';
    OpenList objects(ObjectSpriteList());
    SheetOf(objects.list, out + "objects.png");
    OpenList players(PlayerSpriteList());
    SheetOf(players.list, out + "players.png");

    std::vector<Placed> doodles;
    GroundPlan plan = DemoPlan(doodles);
    auto tiles = BackgroundTiles(plan);
    const int w = plan.width * 40, h = plan.height * 40;
    Platform::Bitmap map(w, h);
    for (int ty = 0; ty < plan.height / 4; ++ty)
        for (int tx = 0; tx < plan.width / 4; ++tx)
            tiles[size_t(ty * (plan.width / 4) + tx)]->DrawToBitmap(map, 0, tx * 160, ty * 160, nullptr);
    SaveImage(ToImage(map), out + "ground.png");
    // Objects in the scenario's draw order: layer, then y, then x from the right.
    auto layerOf = [](int32_t sprite) {
        for (const DoodleArt& d : SampleDoodleArt())
            if (d.sprite == sprite) return d.drawLayer;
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
    SaveImage(ToImage(map), out + "scene.png");
    std::printf("%sground.png\n%sscene.png\n", out.c_str(), out.c_str());
    auto thumb = GroundThumbnail(plan, 130, 100);
    Platform::Bitmap tb(130, 100);
    thumb->DrawToBitmap(tb, 0, 0, 0, nullptr);
    SaveImage(ToImage(tb), out + "thumbnail.png");
    return 0;
}

}  // namespace

MKDATA_COMMAND("art-preview", "OUTDIR", "draw the map art (objects, a sample scene, its ground) into PNG files",
               ArtPreview);

}  // namespace MkData::Art
