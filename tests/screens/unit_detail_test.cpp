// The unit detail window's statistic lines against the base block, its spells and abilities and
// what it says of them, and how it closes.
#include <gtest/gtest.h>

#include <memory>

#include "common/toolkit_harness.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "screens/unit_detail.h"
#include "world/after_effect.h"
#include "world/unit.h"

using Platform::TRect;
using namespace GameData;
using Main::TStatPiece;

namespace {

std::vector<std::pair<std::string, uint32_t>> Flat(const std::vector<TStatPiece>& pieces) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (const TStatPiece& p : pieces) out.push_back({p.text, p.color});
    return out;
}

TEST(UnitDetail, EachNumberIsColouredAgainstTheBaseBlock) {
    TUnitStats base{}, effective{};
    base.Level = effective.Level = 4;
    base.Attack = {8, 8, 2, 3};
    effective.Attack = base.Attack;
    using V = std::vector<std::pair<std::string, uint32_t>>;
    // Equal blocks: nothing coloured; the growth shows as DELTA/EVERY.
    EXPECT_EQ(Flat(Main::DetailStatPieces(effective, effective.Attack, base, base.Attack)),
              (V{{"8", 0}, {"/", 0}, {"10", 0}, {" + ", 0}, {"2", 0}, {"/", 0}, {"3", 0}}));
    // An after-effect that lowers the value and BASE: both red; raised: blue, but not a value of 0.
    effective.Attack = {5, 5, 2, 3};
    EXPECT_EQ(Flat(Main::DetailStatPieces(effective, effective.Attack, base, base.Attack)),
              (V{{"5", Main::kDetailLower}, {"/", 0}, {"7", Main::kDetailLower}, {" + ", 0}, {"2", 0}, {"/", 0}, {"3", 0}}));
    base.Sight = {-1, 3, 0, 0};
    effective.Sight = {0, 4, 0, 0};
    EXPECT_EQ(Flat(Main::DetailStatPieces(effective, effective.Sight, base, base.Sight)),
              (V{{"0", 0}, {"/", 0}, {"4", Main::kDetailHigher}}));
    // No growth in either block, or none every so many levels: no growth piece.
    effective.Defence = base.Defence = {4, 4, 0, 2};
    EXPECT_EQ(Main::DetailStatPieces(effective, effective.Defence, base, base.Defence).size(), 3u);
    effective.Defence = {4, 4, 1, 0};
    EXPECT_EQ(Main::DetailStatPieces(effective, effective.Defence, base, base.Defence).size(), 3u);
}

TEST(UnitDetail, SpellsAndAbilitiesAsShownAndTheirTooltips) {
    Data2::TGlobalData data{Data2::TGlobalData::EmptyTag{}};
    Data2::TGlobalData* saved = Data2::GlobalData;
    Data2::GlobalData = &data;
    data.SpellPrototypes.SetLength(1);
    data.SpellPrototypes[0] = TSpellPrototype{};
    data.SpellPrototypes[0].ID = 12;
    std::snprintf(data.SpellPrototypes[0].Name, 256, "Štít");
    std::snprintf(data.SpellPrototypes[0].Description, 2048, "Chráni.");
    data.SkillPrototypes.SetLength(1);
    data.SkillPrototypes[0] = TSkillPrototype{};
    data.SkillPrototypes[0].ID = 3;
    std::snprintf(data.SkillPrototypes[0].Name, 256, "Prsteň");
    {
        ToolkitTest::Harness ui;
        auto* window = new Main::TUnitDetailWindow(ui.system.get(), 0);
        TUnit unit;
        for (int i = 0; i < 15; ++i) {
            auto* effect = new TAfterEffect;
            effect->EffectID = i % 3 == 2 ? 5003 : 12;  // a spell twice, then the ring's own timer
            effect->TurnsLeft = 2 + i;
            unit.Effects.Add(effect);
        }
        unit.Stats.Skills = uint64_t(1) << (64 - 3) | uint64_t(1) << (64 - 9);  // 9 has no definition
        window->SetUnit(&unit);
        window->OriginX = 130;
        window->Show();
        ui.Tick();
        EXPECT_EQ(window->ActiveSpellEffects().size(), 10u);  // 15 effects, 10 of them spells
        EXPECT_EQ(window->AbilityIDs(), std::vector<int32_t>{3});
        EXPECT_EQ(Main::AbilityLine(unit, 3, 250), std::string("Prsteň (4)"));  // the first timer's turns
        EXPECT_EQ(window->HintAt(130 + 40 + 50 + 5, 370 + 5), std::string("Štít\nChráni."));
        EXPECT_EQ(window->HintAt(130 + 40 + 45, 370 + 5), std::string());  // between two icons
        ui.Press(10, 10, DXWin::mbRight);
        EXPECT_EQ(window->ModalResult, 1);
        window->SetUnit(nullptr);
    }
    Data2::GlobalData = saved;
}

}  // namespace
