/*
 * Reads the font descriptions and shares each loaded font by counting its holders. AcquireFont
 * loads at count 0 and adds one; ReleaseFont takes one off and deletes at 0. Two acquires of one
 * ID thus load the file once, and the two releases return 1 and then 0.
 */
#include "definitions/font_descriptions.h"

#include <memory>

#include "engine/font.h"
#include "foundation/data_object.h"
#include "definitions/game_definitions_tables.h"
#include "definitions/game_definitions_tokens.h"

namespace Data2 {

void ReadFontTable(Platform::Stream& stream, Data::TDynamicArray<TFontDescription>& fonts) {
    // Two tokens per record bound the count before SetLength allocates for it.
    int32_t count = ReadRecordCount(stream, 2);
    fonts.SetLength(count);
    for (int32_t i = 0; i < count; ++i) {
        fonts[i].ID = Tokens::Int(stream);
        Tokens::Chars(stream, fonts[i].FileName);
    }
}

TFontTable::TFontTable(TLoader loader) : loader_(std::move(loader)) {}

TFontTable::~TFontTable() { DeleteAll(); }

int TFontTable::IndexOfFont(int32_t id) const {
    for (int i = 0; i < fonts_.Count(); ++i)
        if (fonts_[i].ID == id) return i;
    return -1;
}

int TFontTable::IndexOfLoadedFont(const Gfx::TFont* font) const {
    for (int i = 0; i < fonts_.Count(); ++i)
        if (fonts_[i].Font == font) return i;
    return -1;
}

Gfx::TFont* TFontTable::AcquireFont(int32_t id) {
    int i = IndexOfFont(id);
    if (i < 0) throw Platform::Exception("Font description with ID = " + std::to_string(id) + " not found!");
    TFontDescription& d = fonts_[i];
    if (d.ReferenceCount == 0) {
        // A font whose file fails to load is deleted at once, so the description stays clean and
        // no half-loaded font can be matched by pointer later.
        auto font = std::make_unique<Gfx::TFont>();
        loader_(*font, d.FileName);
        d.Font = font.release();
    }
    // Counted only after the load, so a loader that throws leaves the count at 0 and the next call
    // tries again.
    ++d.ReferenceCount;
    return d.Font;
}

int32_t TFontTable::ReleaseFont(Gfx::TFont*& font) {
    // Null has to stop here, because the search below would match it with a description that is
    // not loaded.
    if (!font) return 0;
    int i = IndexOfLoadedFont(font);
    if (i < 0) throw Platform::Exception("Font description with given pointer not found!");
    TFontDescription& d = fonts_[i];
    if (d.ReferenceCount > 0) {
        --d.ReferenceCount;
        if (d.ReferenceCount == 0) {
            delete d.Font;
            d.Font = nullptr;
        }
    }
    font = nullptr;
    return d.ReferenceCount;
}

// Pointers still held outside dangle after this and must not be used or given back.
void TFontTable::DeleteAll() {
    for (auto& d : fonts_) {
        if (d.ReferenceCount != 0 || d.Font) {
            delete d.Font;
            d.Font = nullptr;
            d.ReferenceCount = 0;
        }
    }
}

}  // namespace Data2
