// A small map for the map-object, decoration and weather tests: a scenario of a given size whose
// working layers exist, an object sprite list built in memory, and sprites drawn to order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ai/ai_handler_maker.h"
#include "engine/sprite.h"
#include "engine/sprite_fixtures.h"
#include "engine/sprite_list.h"
#include "platform/stream.h"
#include "world/scenario.h"

namespace MapTest {

// A raw 16-bit sprite of solid frames, one colour per frame.
inline std::unique_ptr<Gfx::TSprite> SolidSprite(uint32_t id, int w, int h, int hotX, int hotY,
                                                 const std::vector<uint16_t>& frameColors, int composition = 0) {
    auto s = std::make_unique<Gfx::TSprite>(0);
    SpriteFixtures::Layout(*s, Gfx::encRaw, composition, 16, 0, w, h);
    s->HotX = int16_t(hotX);
    s->HotY = int16_t(hotY);
    for (uint16_t c : frameColors) SpriteFixtures::AddFrame(*s, std::vector<uint16_t>(size_t(w * h), c));
    s->ID = int32_t(id);
    return s;
}

// Opens the list lazily over a memory copy of the sprites, as the game opens its archive members.
inline void OpenSpriteList(Gfx::TSpriteList& list, std::vector<std::unique_ptr<Gfx::TSprite>> sprites) {
    Gfx::TSpriteList full(0);
    for (auto& s : sprites) full.Sprites.Add(s.release());
    auto stream = std::make_unique<Platform::MemoryStream>();
    full.SaveToStream(*stream);
    stream->Seek(0, Platform::SeekOrigin::Begin);
    list.OpenFromStream(stream.release());
}

// A scenario of width x height cells with flat, cost-10 ground.
inline std::unique_ptr<GameData::TScenario> MakeScenario(int width, int height, uint8_t cost = 10) {
    auto s = std::make_unique<GameData::TScenario>(0, AIHandler::MakeAIHandler);
    s->Width = int16_t(width);
    s->Height = int16_t(height);
    size_t n = size_t(width) * size_t(height);
    s->SavedHeights.assign(n, 0);
    s->SavedCosts.assign(n, cost);
    s->Heights = s->SavedHeights;
    s->Costs = s->SavedCosts;
    return s;
}

inline GameData::TDoodlePrototype Prototype(int32_t id, int32_t spriteID) {
    GameData::TDoodlePrototype p{};
    p.ID = id;
    p.SpriteID = spriteID;
    p.DrawLayer = 10;
    std::strcpy(p.Name, "Strom");
    p.Loaded = 1;
    return p;
}

inline std::vector<uint8_t> Save(const Data::TDataObject& object) {
    Platform::MemoryStream m;
    object.SaveToStream(m);
    return m.Bytes();
}

inline void Load(Data::TDataObject& object, const std::vector<uint8_t>& bytes) {
    Platform::MemoryStream m(bytes);
    object.LoadFromStream(m);
    EXPECT_EQ(m.GetPosition(), m.GetSize()) << "the record was not read to its end";
}

}  // namespace MapTest
