// Hand-made game definitions for the widget tests: fonts of known sizes under the IDs the
// widgets fetch, solid-coloured interface sprites at the positions they draw, and a recorder of
// the interface sounds they play.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/sound_listener.h"
#include "engine/font.h"
#include "widgets/game_widgets.h"
#include "engine/sprite.h"
#include "engine/font_fixture.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "platform/surface.h"

namespace WidgetTest {

// A sprite of raw 16-bit frames, frame i filled with colors[i]; composition 2 makes the last
// frame the base.
inline std::unique_ptr<Gfx::TSprite> SolidSprite(int w, int h, std::vector<uint16_t> colors, int composition = 0) {
    auto s = std::make_unique<Gfx::TSprite>(0);
    s->CreateBlank(w, h, 16);
    s->EncodingWord = uint16_t(composition << 8);
    s->Frames.clear();
    for (uint16_t c : colors) {
        Gfx::TFrame f;
        f.PixelData.resize(size_t(w) * size_t(h) * 2);
        for (size_t i = 0; i < f.PixelData.size(); i += 2) {
            f.PixelData[i] = uint8_t(c);
            f.PixelData[i + 1] = uint8_t(c >> 8);
        }
        f.PixelBytes = uint32_t(f.PixelData.size());
        s->Frames.push_back(std::move(f));
    }
    return s;
}

class Definitions {
public:
    // Font advances: font 3 five pixels with 16-pixel cells, font 4 six with 12, fonts 6, 7 and
    // 8 six, seven and eight with 10, 20 and 10.
    Definitions() : data_(std::make_unique<Data2::TGlobalData>(Data2::TGlobalData::EmptyTag{})) {
        kept_ = Data2::GlobalData;
        Data2::GlobalData = data_.get();
        SetFont(3, 5, 16);
        SetFont(4, 6, 12);
        SetFont(6, 6, 10);
        SetFont(7, 7, 20);
        SetFont(8, 8, 10);
    }
    ~Definitions() {
        for (auto& f : data_->Fonts) f = nullptr;
        Data2::GlobalData = kept_;
    }
    Definitions(const Definitions&) = delete;
    Definitions& operator=(const Definitions&) = delete;

    Gfx::TFont& Font(int id) { return fonts_[size_t(id)]; }

    Gfx::TSprite* SetInterfaceSprite(int position, std::unique_ptr<Gfx::TSprite> sprite) {
        Gfx::TSprite* raw = sprite.get();
        sprites_.push_back(std::move(sprite));
        data_->InterfaceSprites[position] = raw;
        return raw;
    }

    Data2::TGlobalData& Data() { return *data_; }
    TestSupport::SoundListener listener;
    // The interface sounds played, by position.
    std::vector<int>& sounds = listener.interfaceSounds;

private:
    void SetFont(int id, int advance, int cell) {
        FontFixture::MakeFont(fonts_[size_t(id)], advance, cell, advance);
        for (int i = 0; i < Data2::kStandardFonts; ++i)
            if (Data2::kStandardFontIDs[i] == id) data_->Fonts[i] = &fonts_[size_t(id)];
    }

    std::unique_ptr<Data2::TGlobalData> data_;
    Data2::TGlobalData* kept_ = nullptr;
    Gfx::TFont fonts_[9];
    std::vector<std::unique_ptr<Gfx::TSprite>> sprites_;
};

// A 16-bit memory surface filled with one value, and its pixels.
inline Platform::SurfacePtr FilledSurface(int w, int h, uint16_t value) {
    Platform::SurfacePtr s = Platform::Surface::Create(w, h, Platform::FormatRGB565);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::memcpy(s->PixelAt(x, y), &value, 2);
    return s;
}
inline uint16_t PixelOf(Platform::Surface& s, int x, int y) {
    uint16_t v;
    std::memcpy(&v, s.PixelAt(x, y), 2);
    return v;
}
// Pixels of the rectangle that differ from value.
inline int CountNot(Platform::Surface& s, const Platform::TRect& r, uint16_t value) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += PixelOf(s, x, y) != value;
    return n;
}

}  // namespace WidgetTest
