// What start-up loads (the main data, the global data and the campaign's first scenario) must not
// depend on how the bytes reach the loaders. The sample set is loaded twice, from its ".dat"
// archives and from loose-file folders: the two are scrambled with other keys at other positions
// and read in other pieces, yet every sprite, texture, glyph, sound and scenario record that comes
// out must be the same, down to a digest of all their bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ai/ai_handler_maker.h"
#include "common/headless_display.h"
#include "common/sample_data.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"
#include "foundation/archive.h"
#include "platform/surface.h"
#include "sound/audio_stream.h"
#include "world/scenario.h"

namespace {

// FNV-1a over everything fed to it, with a count of the bytes.
class Digest {
public:
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001B3ull;
        size_ += n;
    }
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Text(const char* s) { Bytes(s, std::strlen(s) + 1); }
    uint64_t Hash() const { return hash_; }
    uint64_t Size() const { return size_; }

private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
    uint64_t size_ = 0;
};

// Every row of a surface as far as its width reaches (not the pitch's padding).
void AddSurface(Digest& d, Platform::Surface& s) {
    Platform::SurfaceDesc desc;
    ASSERT_FALSE(Platform::Failed(s.Lock(nullptr, desc, Platform::LOCK_WAIT)));
    d.Value(desc.width);
    d.Value(desc.height);
    d.Value(desc.pixelFormat.rgbBitCount);
    const size_t row = size_t(desc.width) * (desc.pixelFormat.rgbBitCount / 8);
    for (uint32_t y = 0; y < desc.height; ++y)
        d.Bytes(static_cast<const uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch), row);
    s.Unlock();
}

void AddSprite(Digest& d, const Gfx::TSprite* s) {
    if (!s) {
        d.Value(uint32_t(0xFFFFFFFF));
        return;
    }
    d.Value(s->ID);
    d.Value(s->Flags);
    d.Value(s->EncodingWord);
    d.Value(s->FormatWord);
    d.Value(s->Width);
    d.Value(s->Height);
    d.Value(s->HotX);
    d.Value(s->HotY);
    d.Value(s->ColorKey);
    d.Value(s->ShadowKey);
    d.Value(s->ScaleX);
    d.Value(s->ScaleY);
    for (const Gfx::TFrame& f : s->Frames) {
        d.Value(f.PixelBytes);
        d.Value(f.ShadowBytes);
        d.Bytes(f.PixelData.data(), f.PixelData.size());
        d.Bytes(f.ShadowData.data(), f.ShadowData.size());
    }
    for (const auto& surface : s->Surfaces)
        if (surface) AddSurface(d, *surface);
}

void AddList(Digest& d, Gfx::TSpriteList& list) {
    d.Value(list.Directory.size());
    for (const Gfx::TSpriteEntry& e : list.Directory) {
        d.Value(e.ID);
        if (e.Sprite) AddSprite(d, e.Sprite);
    }
}

void AddFont(Digest& d, const Gfx::TFont* f) {
    if (!f) {
        d.Value(uint32_t(0xFFFFFFFF));
        return;
    }
    d.Bytes(f->Pixels.data(), f->Pixels.size());
    d.Bytes(f->Widths, sizeof f->Widths);
    d.Value(f->CellWidth);
    d.Value(f->CellHeight);
    d.Value(f->BitsPerPixel);
    d.Value(f->KeyColor);
    d.Value(f->GlyphSpacing);
    d.Value(f->LineSpacing);
    if (f->CacheSurface) AddSurface(d, *f->CacheSurface);
}

// All samples of a stream, from its first frame; the stream is left where it was.
void AddSound(Digest& d, Astreams::TAudioStream* s) {
    if (!s) {
        d.Value(uint32_t(0xFFFFFFFF));
        return;
    }
    Astreams::TAudioStreamState state{};
    s->SaveState(state);
    const int32_t position = s->Position();
    d.Value(s->Format());
    d.Value(s->Length());
    std::vector<uint8_t> samples(size_t(s->Length()) * size_t(s->BytesPerFrame()));
    s->Seek(0);
    if (s->Length() > 0) s->Read(samples.data(), s->Length());
    d.Bytes(samples.data(), samples.size());
    s->Seek(position);
    s->RestoreState(state);
}

struct Loaded {
    uint64_t hash = 0, size = 0;
};

// Start-up's three loads from the set in folder, and a digest of what they left in memory.
Loaded LoadAndDigest(const std::string& folder) {
    TestSupport::HeadlessDisplay display;
    Data::DataPath = folder;
    Data2::OpenArchives();
    Data2::CreateMainData();
    Data2::CreateGlobalData();
    Digest d;
    Data2::TMainData& m = *Data2::MainData;
    for (const Gfx::TSprite* s : m.CursorSprites) AddSprite(d, s);
    for (const auto& name : m.VideoNames) d.Text(name);
    AddList(d, m.SpriteList());

    Data2::TGlobalData& g = *Data2::GlobalData;
    for (const Gfx::TSprite* s : g.InterfaceSprites) AddSprite(d, s);
    AddList(d, g.InterfaceSpriteList());
    AddList(d, g.WindowPictureList());
    AddList(d, g.UnitSpriteList());
    AddList(d, g.SpellSpriteList());
    for (const Gfx::TFont* f : g.Fonts) AddFont(d, f);
    AddFont(d, g.CityScreenFont);
    for (Astreams::TAudioStream* s : g.Sounds) AddSound(d, s);
    for (const auto& u : g.UnitPrototypes) {
        d.Value(u.ID);
        d.Value(u.Stats);
        d.Text(u.Name);
        d.Text(u.Description);
        d.Bytes(u.Sprites, sizeof u.Sprites);
        AddSound(d, u.FightCry);
    }
    for (const auto& s : g.SpellPrototypes) {
        d.Value(s.ID);
        d.Text(s.Name);
        d.Text(s.Description);
    }
    for (const auto& s : g.SkillPrototypes) {
        d.Value(s.ID);
        d.Text(s.Name);
        d.Text(s.Description);
        d.Value(s.PermanentChange);
        d.Value(s.TemporaryChange);
    }
    d.Value(g.Rules);
    d.Bytes(&g.Campaign, sizeof g.Campaign);

    if (g.Campaign.Count > 0) {
        GameData::TScenario scenario(0, AIHandler::MakeAIHandler);
        scenario.LoadFromArchive(*Data2::ScenarioArchive, g.Campaign.Names[0]);
        Platform::MemoryStream saved;
        scenario.SaveToStream(saved);
        d.Bytes(saved.Bytes().data(), saved.Bytes().size());
    }
    Data2::FreeGlobalData();
    Data2::FreeMainData();
    Data2::CloseArchives();
    return {d.Hash(), d.Size()};
}

}  // namespace

TEST(StartUpLoad, ArchivesAndLooseFoldersLoadTheSameData) {
    const Loaded dat = LoadAndDigest(TestSupport::SampleDataFolder(false));
    const Loaded folders = LoadAndDigest(TestSupport::SampleDataFolder(true));
    // The set holds megabytes of pictures and a scenario: a digest of a few bytes would show
    // that the loads found nothing.
    EXPECT_GT(dat.size, 4'000'000u);
    EXPECT_EQ(folders.size, dat.size);
    EXPECT_EQ(folders.hash, dat.hash);
}
