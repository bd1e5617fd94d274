// The font table of the game definitions and the reference-counted sharing of its fonts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/containers.h"
#include "platform/stream.h"

namespace Gfx {
class TFont;
}

namespace Data2 {

struct TFontDescription {
    char FileName[128];  // "FONT" file of the graphics archive
    int32_t ID;
    int32_t ReferenceCount;  // 0 while the font is not loaded
    Gfx::TFont* Font;        // null while the count is 0
};

// The table's tokens: the count, then per font its ID and its file name.
void ReadFontTable(Platform::Stream& stream, Data::TDynamicArray<TFontDescription>& fonts);

// The font descriptions and the fonts loaded from them. A font is loaded by its first holder and
// deleted when its last holder gives it back; only the main thread changes the counts once the
// definitions are loaded.
class TFontTable {
public:
    // Loads a font from its file (the game definitions read the graphics archive).
    using TLoader = std::function<void(Gfx::TFont& font, const char* fileName)>;

    explicit TFontTable(TLoader loader);
    ~TFontTable();
    TFontTable(const TFontTable&) = delete;
    TFontTable& operator=(const TFontTable&) = delete;

    Data::TDynamicArray<TFontDescription>& Descriptions() { return fonts_; }
    const Data::TDynamicArray<TFontDescription>& Descriptions() const { return fonts_; }

    int IndexOfFont(int32_t id) const;
    int IndexOfLoadedFont(const Gfx::TFont* font) const;
    // The shared font with that ID, loaded on first use; raises for an ID the table lacks.
    Gfx::TFont* AcquireFont(int32_t id);
    // Gives the font back, nulls the caller's pointer and returns the remaining count.
    int32_t ReleaseFont(Gfx::TFont*& font);
    // Deletes every font still loaded, whatever its count.
    void DeleteAll();

private:
    TLoader loader_;
    Data::TDynamicArray<TFontDescription> fonts_;
};

}  // namespace Data2
