/*
 * Shortcuts for the widgets: a frame count that tolerates a null sprite, and interface sounds
 * played only for an index within the table.
 */
#include "widgets/game_widgets.h"

#include "engine/sprite.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "services/game_sound.h"

namespace Main {

int AnimationFrameCount(const Gfx::TSprite* sprite) { return sprite ? sprite->DrawableFrames() : 0; }

void PlayInterfaceSound(int index) {
    if (index < 0 || index >= Data2::kInterfaceSounds) return;
    GameData::SoundFront().PlayInterfaceSound(index);
}

}  // namespace Main
