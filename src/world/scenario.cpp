#include "world/scenario.h"

#include "combat/spell.h"
#include "engine/sprite.h"
#include "engine/sprite_list.h"

namespace GameData {

TScenario::TScenario(uint8_t constructionFlag)
    : ConstructionFlag(constructionFlag),
      Background(std::make_unique<TBackground>(constructionFlag)),
      ThumbNail(std::make_unique<Gfx::TSprite>()),
      ObjectSprites(std::make_unique<Gfx::TSpriteList>()),
      PlayerSprites(std::make_unique<Gfx::TSpriteList>()) {}

TScenario::~TScenario() {
    // Groups and cities refer to the units, so the objects go first.
    Objects.Clear();
    delete CastingSpell;
}

void TScenario::Clear() {}

}  // namespace GameData
