// Step "definition tables": data/*.txt into the globals archive.
#include "definitions_tables.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "definitions/font_descriptions.h"
#include "definitions/game_definitions_tables.h"
#include "definitions/game_definitions_tokens.h"
#include "definitions/prototypes.h"
#include "platform/codepage.h"
#include "platform/stream.h"

namespace MkData {

using namespace Data2;
using namespace GameData;

// Binary mode hands over the line ends untouched; ToTableBytes is what makes them uniform. An
// empty file gives an empty string, and just a file that cannot be opened raises.
std::string ReadSourceFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text goes to the code page and back, and any difference means that something was lost.
// Comparing the whole round trip catches both unmappable characters and malformed UTF-8 with one
// test.
Bytes ToTableBytes(const std::string& utf8, const std::string& fileName) {
    std::string cp = Platform::Utf8ToCp1250(utf8);
    if (Platform::Cp1250ToUtf8(cp) != utf8) {
        // Find the line that did not survive, for the message.
        int line = 1;
        std::string back = Platform::Cp1250ToUtf8(cp);
        for (size_t i = 0; i < utf8.size() && i < back.size() && utf8[i] == back[i]; ++i)
            if (utf8[i] == '\n') ++line;
        throw std::runtime_error(fileName + ":" + std::to_string(line) +
                                 ": a character that code page 1250 lacks, or broken UTF-8");
    }
    Bytes out;
    // The reserve leaves room for one added CR per 16 bytes and for a closing line end. It is an
    // estimate; the vector grows if the lines are shorter.
    out.reserve(cp.size() + cp.size() / 16 + 2);
    for (size_t i = 0; i < cp.size(); ++i) {
        char c = cp[i];
        // Dropping each CR first keeps a source that already has CR LF from ending up with CR CR
        // LF. A CR that stands alone disappears.
        if (c == '\r') continue;  // line ends are rewritten as CR LF below
        if (c == '\n') out.push_back('\r');
        out.push_back(uint8_t(c));
    }
    // The reader needs one byte after the last token.
    if (out.empty() || out.back() != '\n') {
        // An empty text becomes a single line end. A text that already ends in a line feed gets
        // nothing more.
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

namespace {

Platform::MemoryStream StreamOf(const Bytes& bytes) { return Platform::MemoryStream(bytes); }

// Returns a reference into the set rather than a copy, and raises with the member's name, so the
// table readers never start on absent data.
const Bytes& Member(const DataSet& set, const std::string& name) {
    auto archive = set.archives.find("globals");
    if (archive != set.archives.end()) {
        auto it = archive->second.find(name);
        if (it != archive->second.end()) return it->second;
    }
    throw std::runtime_error("the globals archive lacks " + name);
}

// Reads every table with the game's readers; what they name goes into the needs.
DefinitionNeeds ReadNeeds(const DataSet& set) {
    DefinitionNeeds needs;
    auto index = StreamOf(Member(set, "default.txt"));
    // The index has to be filled before the table lambda below is used, since that lambda looks up
    // its member name by position in it.
    needs.index = ReadDefinitionIndex(index, dfCount);
    auto table = [&](int position) { return StreamOf(Member(set, needs.index[position])); };
    // ID 0 in a table stands for nothing there and is not a need. The sets also merge an ID that
    // several tables share.
    auto add = [](std::set<int32_t>& ids, int32_t id) {
        if (id != 0) ids.insert(id);
    };

    {
        auto s = table(dfMenuSpriteTable);
        int32_t ids[kMenuSpriteSlots];
        ReadMenuSpriteTable(s, ids);
        for (int32_t id : ids) add(needs.menuSprites, id);
    }
    {
        // The credits' background pictures come from the window-picture list.
        auto s = StreamOf(Member(set, "credits.txt"));
        // The credits file is fetched by its fixed name, not through the index. Its record count
        // comes first, then one picture ID per record.
        int32_t count = ReadRecordCount(s, 1);
        for (int32_t i = 0; i < count; ++i) add(needs.windowPictures, Tokens::Int(s));
    }
    {
        auto s = table(dfVideoTable);
        char names[kVideoNames][kVideoNameSize];
        ReadVideoTable(s, names);
        // Empty names are kept as well, because WriteVideos pairs names with videos by position;
        // dropping one would shift all that follow.
        for (const auto& name : names) needs.videos.emplace_back(name);
    }
    {
        auto s = table(dfInterfaceSpriteTable);
        auto t = std::make_unique<TInterfaceSpriteTable>();
        ReadInterfaceSpriteTable(s, *t);
        for (int32_t id : t->SpriteIDs) add(needs.interfaceSprites, id);
        needs.badgeCellWidth = t->BadgeCellWidth;
        needs.badgeCellHeight = t->BadgeCellHeight;
    }
    {
        auto s = table(dfWindowPictureTable);
        int32_t ids[kWindowPictures];
        ReadWindowPictureTable(s, ids);
        for (int32_t id : ids) add(needs.windowPictures, id);
    }
    {
        auto s = table(dfRuleTable);
        TRuleConstants rules;
        auto campaign = std::make_unique<TCampaign>();
        // The rules name no pictures or sounds, so nothing is collected here. The table is read to
        // prove that it parses and to get the mission count.
        ReadRuleTable(s, rules, *campaign);
        if (campaign->Count < 1) throw std::runtime_error("the campaign needs at least one mission");
    }
    {
        auto s = table(dfSoundTable);
        TSoundTable sounds;
        ReadSoundTable(s, sounds);
        for (int32_t id : sounds.SoundIDs) add(needs.effectSounds, id);
        for (const auto& w : sounds.Weather) add(needs.effectSounds, w.SoundID);
        for (int32_t id : sounds.MusicIDs) add(needs.music, id);
    }
    // Sound IDs of the prototypes: the resolver only records them.
    TSoundResolver sounds = [&](int32_t id) -> TAudioStreamPtr {
        // Returning null leaves the prototypes without audio, which is enough here because they
        // are dropped at the end of their block. The unit and spell readers share this resolver,
        // so both feed the same set.
        add(needs.effectSounds, id);
        return nullptr;
    };
    {
        auto s = table(dfUnitTable);
        Data::TDynamicArray<TUnitPrototype> units;
        ReadUnitPrototypes(s, units, sounds);
        for (const auto& u : units) {
            add(needs.unitSprites, u.IconSprite);
            add(needs.unitSprites, u.PortraitSprite);
            add(needs.windowPictures, u.EncyclopediaPicture);
            for (const auto& set8 : u.Sprites)
                for (int32_t id : set8) add(needs.unitSprites, id);
        }
    }
    {
        auto s = table(dfSpellTable);
        Data::TDynamicArray<TSpellPrototype> spells;
        ReadSpellPrototypes(s, spells, sounds, nullptr);
        for (const auto& sp : spells)
            for (int32_t id : {sp.IconSprite, sp.CastSprite, sp.TravelSprite, sp.ImpactSprite})
                add(needs.spellSprites, id);
    }
    {
        auto s = table(dfSkillTable);
        Data::TDynamicArray<TSkillPrototype> skills;
        // Skills add nothing to the needs; reading them is purely a test that the table loads.
        ReadSkillPrototypes(s, skills);
    }
    {
        auto s = table(dfFontTable);
        Data::TDynamicArray<TFontDescription> fonts;
        ReadFontTable(s, fonts);
        for (const auto& f : fonts) needs.fonts.emplace_back(f.ID, f.FileName);
    }
    return needs;
}

}  // namespace

// Nothing is cached: each call parses the tables again, so the result follows what the given set
// holds at that moment.
DefinitionNeeds ReadDefinitionNeeds(const DataSet& set) { return ReadNeeds(set); }

DefinitionNeeds AddDefinitionTables(DataSet& set) {
    auto add = [&](const std::string& name) {
        std::string path = set.sourceDir + name;
        set.AddMember("globals", name, ToTableBytes(ReadSourceFile(path), "data/" + name));
    };
    // default.txt has to be added first, because the names of the ten tables below are read from
    // its converted bytes.
    add("default.txt");
    add("credits.txt");
    auto index = StreamOf(set.archives["globals"]["default.txt"]);
    std::vector<std::string> names = ReadDefinitionIndex(index, dfCount);
    // Just the positions that hold text tables are listed. The index also names sprite and audio
    // lists, which have no source text to convert here.
    for (int position : {dfMenuSpriteTable, dfVideoTable, dfInterfaceSpriteTable, dfWindowPictureTable,
                         dfRuleTable, dfUnitTable, dfSoundTable, dfSpellTable, dfSkillTable, dfFontTable})
        add(names[position]);
    // The tables are read back from the converted bytes, so the check covers what the game will
    // read. Failures of the add calls above lie outside this block and keep their own message with
    // the file name.
    try {
        return ReadNeeds(set);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("data/ tables do not load: ") + e.what());
    }
}

// The returned needs are dropped here; a step that wants them calls ReadDefinitionNeeds on the
// set.
MKDATA_STEP(100, "definition tables", [](DataSet& set) { AddDefinitionTables(set); });

}  // namespace MkData
