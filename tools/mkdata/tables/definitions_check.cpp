// Step "definition cross-check": every sprite, sound and font that the tables name is in the
// set, so that the game never meets a missing ID at start-up.
#include <cstdio>
#include <stdexcept>

#include "definitions_tables.h"
#include "definitions/game_definitions_tables.h"
#include "platform/stream.h"

namespace MkData {

namespace {

// The pointer leads into the set's own maps and is valid as long as that member stays there. A
// missing archive and a missing member both give null, so the callers word the error.
const Bytes* FindMember(const DataSet& set, const std::string& archive, const std::string& name) {
    auto a = set.archives.find(archive);
    if (a == set.archives.end()) return nullptr;
    auto m = a->second.find(name);
    return m == a->second.end() ? nullptr : &m->second;
}

// The IDs of a "GFXL" directory or an "AUDL" table.
std::set<int32_t> ListIDs(const Bytes& bytes, bool audio) {
    Platform::MemoryStream s(bytes);
    // A sprite list has four bytes ahead of its signature and an audio list has none. Without this
    // skip the signature test would read the wrong word.
    if (!audio) s.ReadValue<uint32_t>();
    uint32_t signature = s.ReadValue<uint32_t>();
    // Read as little-endian bytes, the two constants spell AUDL and GFXL.
    if (signature != (audio ? 0x4C445541u : 0x4C584647u)) throw std::runtime_error("bad list signature");
    int32_t count = s.ReadValue<int32_t>();
    std::set<int32_t> ids;
    for (int32_t i = 0; i < count; ++i) {
        ids.insert(s.ReadValue<int32_t>());
        // The rest of an entry is read just to reach the next ID: an audio entry takes 4 + 12 = 16
        // bytes, a sprite entry 4 + 16 = 20.
        uint8_t rest[16];
        s.ReadBuffer(rest, audio ? 12 : 16);
    }
    return ids;
}

// The check runs one way: IDs in the list that no table uses pass. The set is sorted, so the error
// names the smallest missing ID.
void CheckList(const DataSet& set, const std::string& archive, const std::string& name,
               const std::set<int32_t>& needed, bool audio) {
    const Bytes* bytes = FindMember(set, archive, name);
    if (!bytes) throw std::runtime_error(archive + " lacks " + name + ", which default.txt names");
    std::set<int32_t> have = ListIDs(*bytes, audio);
    for (int32_t id : needed)
        if (!have.count(id))
            throw std::runtime_error(name + " lacks ID " + std::to_string(id) + ", which the tables use");
}

void CheckDefinitions(DataSet& set) {
    using namespace Data2;
    // This parses the tables again from the globals archive, so a broken table raises here before
    // any list is looked at.
    DefinitionNeeds needs = ReadDefinitionNeeds(set);
    for (const auto& [id, file] : needs.fonts)
        if (!FindMember(set, "graphics", file))
            throw std::runtime_error("font " + std::to_string(id) + ": graphics lacks " + file);
    CheckList(set, "graphics", needs.index[dfMenuSpriteList], needs.menuSprites, false);
    CheckList(set, "graphics", needs.index[dfInterfaceSpriteList], needs.interfaceSprites, false);
    CheckList(set, "graphics", needs.index[dfWindowPictureList], needs.windowPictures, false);
    CheckList(set, "graphics", needs.index[dfUnitSpriteList], needs.unitSprites, false);
    CheckList(set, "graphics", needs.index[dfSpellSpriteList], needs.spellSprites, false);
    CheckList(set, "sounds", needs.index[dfEffectAudioList], needs.effectSounds, true);
    CheckList(set, "sounds", needs.index[dfMusicAudioList], needs.music, true);
    // The needs hold no speech IDs, so the speech list is tested for presence and its content is
    // not read.
    if (!FindMember(set, "sounds", needs.index[dfSpeechAudioList]))
        throw std::runtime_error("sounds lacks " + needs.index[dfSpeechAudioList]);
}

}  // namespace

// The tables, graphics and sounds must already be in the set when this step runs, because it adds
// nothing and stops at the first gap.
MKDATA_STEP(990, "definition cross-check", CheckDefinitions);

}  // namespace MkData
