// The definition table readers on hostile tables: counts that claim too much, fields that run
// past their size, IDs out of range. The first byte picks the table, the rest is its text.
#include <cstdint>
#include <memory>
#include <vector>

#include "definitions/font_descriptions.h"
#include "definitions/game_definitions_tables.h"
#include "definitions/prototypes.h"

// The first byte modulo 6 picks the reader, so 8 reaches the skill table of case 2, and the reader
// works on a copy of the remaining bytes. What it fills in is not checked: a Platform::Exception
// counts as a proper refusal, while any other exception escapes and stops the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The selector needs one byte, and without it data + 1 would lie past data + size.
    if (size == 0) return 0;
    Platform::MemoryStream table(std::vector<uint8_t>(data + 1, data + size));
    try {
        switch (data[0] % 6) {
            case 0: {
                Data::TDynamicArray<GameData::TUnitPrototype> units;
                GameData::ReadUnitPrototypes(table, units, nullptr);
                break;
            }
            case 1: {
                Data::TDynamicArray<GameData::TSpellPrototype> spells;
                GameData::ReadSpellPrototypes(table, spells, nullptr, nullptr);
                break;
            }
            case 2: {
                Data::TDynamicArray<GameData::TSkillPrototype> skills;
                GameData::ReadSkillPrototypes(table, skills);
                break;
            }
            case 3: {
                Data2::TRuleConstants rules;
                auto campaign = std::make_unique<Data2::TCampaign>();
                Data2::ReadRuleTable(table, rules, *campaign);
                break;
            }
            case 4: {
                Data::TDynamicArray<Data2::TFontDescription> fonts;
                Data2::ReadFontTable(table, fonts);
                break;
            }
            case 5: {
                Data2::TSoundTable sounds;
                Data2::ReadSoundTable(table, sounds);
                auto interface = std::make_unique<Data2::TInterfaceSpriteTable>();
                // Reads on from wherever the sound table left the shared stream, so it is reached
                // only when the sound part did not throw.
                Data2::ReadInterfaceSpriteTable(table, *interface);
                break;
            }
        }
    } catch (const Platform::Exception&) {
    }
    return 0;
}
