/*
 * Looks up shared fonts and sprites in the global definitions without passing ownership: fonts by
 * scanning an ID list parallel to the Fonts array, sprites by a range-checked position.
 */
#include "definitions/interface_art.h"

#include "definitions/archive_set.h"
#include "definitions/global_data.h"

namespace Main {

Gfx::TFont* GlobalFont(int32_t id) {
    Data2::TGlobalData* data = Data2::GlobalData;
    if (!data) return nullptr;
    // The index found in the ID list is also the index into Fonts: ID 27 sits at index 8 and gives
    // Fonts[8], while ID 9 matches nothing.
    for (int i = 0; i < Data2::kStandardFonts; ++i)
        if (Data2::kStandardFontIDs[i] == id) return data->Fonts[i];
    return nullptr;
}

Gfx::TSprite* InterfaceSprite(int position) {
    Data2::TGlobalData* data = Data2::GlobalData;
    if (!data || position < 0 || position >= Data2::kInterfaceSprites) return nullptr;
    return data->InterfaceSprites[position];
}

}  // namespace Main
