/*
 * Turns token streams into the definition tables. The tables carry no field names, so the order of
 * the reads is the format, and one token too many or too few shifts all that follows. Counts that
 * come from the data are checked before they are used.
 */
#include "definitions/game_definitions_tables.h"

#include "foundation/data_object.h"
#include "definitions/game_definitions_tokens.h"

namespace Data2 {

std::vector<std::string> ReadDefinitionIndex(Platform::Stream& stream, int count) {
    std::vector<std::string> names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) names.push_back(Tokens::Text(stream));
    return names;
}

void ReadMenuSpriteTable(Platform::Stream& stream, int32_t (&ids)[kMenuSpriteSlots]) {
    for (auto& id : ids) id = Tokens::Int(stream);
}

void ReadVideoTable(Platform::Stream& stream, char (&names)[kVideoNames][kVideoNameSize]) {
    for (auto& name : names) Tokens::Chars(stream, name);
}

void ReadInterfaceSpriteTable(Platform::Stream& stream, TInterfaceSpriteTable& table) {
    for (auto& id : table.SpriteIDs) id = Tokens::Int(stream);
    table.BadgeCellWidth = Tokens::Int(stream);
    table.BadgeCellHeight = Tokens::Int(stream);
}

void ReadWindowPictureTable(Platform::Stream& stream, int32_t (&ids)[kWindowPictures]) {
    for (auto& id : ids) id = Tokens::Int(stream);
}

void ReadSoundTable(Platform::Stream& stream, TSoundTable& table) {
    for (auto& id : table.SoundIDs) id = Tokens::Int(stream);
    // ID and volume alternate here, so the whole table takes 19 + 4 * 2 + 3 = 30 tokens.
    for (auto& weather : table.Weather) {
        weather.SoundID = Tokens::Int(stream);
        weather.Volume = Tokens::Int(stream);
    }
    for (auto& id : table.MusicIDs) id = Tokens::Int(stream);
}

void ReadRuleTable(Platform::Stream& stream, TRuleConstants& rules, TCampaign& campaign) {
    for (auto& value : rules.Values) value = Tokens::Int(stream);
    int32_t count = Tokens::Int(stream);
    // Checked before the loop, which would write past Names at a count of 31; 0 is valid and reads
    // no name.
    Data::CheckData(count >= 0 && count <= kCampaignNames);
    campaign.Count = count;
    for (int i = 0; i < count; ++i) Tokens::Chars(stream, campaign.Names[i]);
}

int HitSoundIndex(int weaponClass, int armourClass) {
    if (weaponClass < 1 || weaponClass > 4 || armourClass < 1 || armourClass > 3) return -1;
    // Three entries per weapon class, starting at 7: weapon 2 against armour 3 gives 7 + 3 + 2 =
    // 12, and the last pair, 4 and 3, gives 18, the last interface sound.
    return 7 + 3 * (weaponClass - 1) + (armourClass - 1);
}

int32_t ReadRecordCount(Platform::Stream& stream, int tokensPerRecord) {
    int32_t count = Tokens::Int(stream);
    Data::CheckData(count >= 0);
    // With 40 bytes left and 2 tokens per record, room is 40 / 4 = 10, so a count of 11 is
    // refused.
    int64_t room = stream.Remaining() / (2 * int64_t(tokensPerRecord));
    Data::CheckData(count <= room);
    return count;
}

}  // namespace Data2
