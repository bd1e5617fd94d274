#include "widgets/game_widgets.h"

#include "engine/dx_application.h"
#include "engine/sprite.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "services/game_sound.h"

namespace Main {

Gfx::TFont* GlobalFont(int32_t id) {
    Data2::TGlobalData* data = Data2::GlobalData;
    if (!data) return nullptr;
    for (int i = 0; i < Data2::kStandardFonts; ++i)
        if (Data2::kStandardFontIDs[i] == id) return data->Fonts[i];
    return nullptr;
}

Gfx::TSprite* InterfaceSprite(int position) {
    Data2::TGlobalData* data = Data2::GlobalData;
    if (!data || position < 0 || position >= Data2::kInterfaceSprites) return nullptr;
    return data->InterfaceSprites[position];
}

int AnimationFrameCount(const Gfx::TSprite* sprite) { return sprite ? sprite->DrawableFrames() : 0; }

int32_t GameTime() { return DXApp::Application ? DXApp::Application->GameTime : 0; }

void PlayInterfaceSound(int index) {
    if (index < 0 || index >= Data2::kInterfaceSounds) return;
    GameData::SoundFront().PlayInterfaceSound(index);
}

}  // namespace Main
