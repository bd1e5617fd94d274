// A FONT record from hostile bytes, then text laid out and drawn with whatever loaded. Input: a
// byte n, n bytes of text (also the colour markup), then the record.
#include <cstdint>
#include <string>

#include "engine/color_text.h"
#include "engine/font.h"
#include "platform/stream.h"
#include "platform/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The text length is cut to what follows the first byte: 200 in an input of 51 bytes gives n =
    // 50 and an empty record.
    size_t n = std::min<size_t>(data[0], size - 1);
    std::string text(reinterpret_cast<const char*>(data + 1), n);
    Platform::MemoryStream record(std::vector<uint8_t>(data + 1 + n, data + size));

    Gfx::FontDisplay().exists = true;
    Gfx::FontDisplay().createOffscreenSurface = [](int w, int h) {
        return Platform::Surface::Create(w, h, Platform::FormatRGB565);
    };
    Gfx::TFont font;
    try {
        font.LoadFromStream(record);
    } catch (const Platform::Exception&) {
        return 0;
    }
    static auto surface = Platform::Surface::Create(64, 32, Platform::FormatRGB565);
    Platform::TRect clip{3, 2, 40, 30};
    // The spacing runs from -3 to 3, because n above 127 turns negative: 201 becomes -55, and -55
    // % 4 is -3.
    font.GlyphSpacing = int8_t(n) % 4;
    font.DrawText(surface.get(), -5, &clip, 0x1234, text, -3);
    font.DrawTextWrapped(surface.get(), Platform::TRect{1, 1, 30, 30}, nullptr, 0, text);
    font.WrapText(20, text);
    int x = 7, y = 0;
    font.WrapTextFrom(20, text, x, y);
    // Shortens a copy, so the calls below still get the whole text.
    std::string shortened = text;
    font.ShortenToSize(shortened, 12, int(n) / 2, font.CellHeight);
    // Every third length, zero included, also draws through a cache, after the same font has drawn
    // without this one.
    if (n % 3 == 0) {
        font.CreateCache(0, 0);
        font.DrawText(surface.get(), 60, nullptr, 0, text, 28);
    }
    Gfx::TColorText ct;
    try {
        Gfx::ParseColorText(text, ct, 30, &font, &font, &font);
    } catch (const Platform::Exception&) {
    }
    // Runs even when the parser threw, on whatever it had put into ct by then.
    ct.Layout(30);
    ct.Draw(surface.get(), 0, &clip, 0);
    return 0;
}
