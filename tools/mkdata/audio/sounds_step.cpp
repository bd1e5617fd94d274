// Step "sounds": the effect, music and speech lists of the "sounds" archive, every sound
// synthesised here for the ID the definition tables give it, in the role the tables give it.
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "audio_files.h"
#include "definitions_tables.h"
#include "definitions/game_definitions_tables.h"
#include "platform/stream.h"
#include "sounds_catalog.h"

namespace MkData {

namespace {

constexpr int kRate = 22050;

// What an effect ID is used for, which decides its sound and codec in MakeEffect. IDs that
// WriteSounds finds no role for count as Generic.
enum class Role { Generic, SpellCast, SpellTravel, SpellBurst, SpellChime, ParchmentOpen, ParchmentClose, Click, Spell, MenuHover, Spare, Test, Hit, Rain, Thunder, Snow, Sand };

// weapon must be at least 1, as it divides the cutoff; armour runs from 1 to 3. Armour 1 gets only
// noise and thud, while 2 and 3 add a ring of 900 or 1800 Hz, which heavier weapons lower: for
// weapon 3 the divisor is 1.6 and 1800 becomes 1125.
Signal HitSound(int weapon, int armour, uint32_t seed) {
    // Heavier weapons sound lower and longer; plate rings, leather thuds.
    double length = 0.18 + 0.05 * weapon;
    Signal s = NoiseBurst(kRate, length, 3000.0 / weapon, 600, 0.001, 0.05 + 0.02 * weapon, seed);
    // A known level before mixing keeps the ring and thud in proportion to the noise, whatever the
    // weapon and seed made of it.
    Normalize(s, 0.6);
    if (armour >= 2) {
        double f = armour == 3 ? 1800 : 900;
        Signal ring = Tone(kRate, f / (0.7 + 0.3 * weapon), length, {{1, 0.5}, {2.76, 0.3}, {5.4, 0.15}}, 0.001,
                           armour == 3 ? 0.12 : 0.05);
        MixInto(s, ring, 0, 0.5);
    }
    Signal thud = Tone(kRate, 70 + 10 * armour, length, {{1, 1}}, 0.002, 0.06);
    MixInto(s, thud, 0, 0.5);
    Normalize(s, 0.8);
    return s;
}

// id % 5 picks the kind and id % 19 the semitones above 180 Hz, so the same pair returns only
// after 95 IDs. ID 23 is a chime, as 23 % 5 = 3, and its pitch is 180 * 2^(4/12) = 226.8, which
// puts the tone at 453.6 Hz.
Signal GenericEffect(int32_t id) {
    uint32_t seed = uint32_t(id) * 7919u;
    double pitch = 180.0 * std::pow(2.0, double(id % 19) / 12.0);
    Signal s;
    switch (id % 5) {
        case 0:  // a growl or cry with vibrato
            s = Sweep(kRate, pitch, pitch * 0.6, 0.55, 1, 0.02, 0.4);
            break;
        case 1:  // a whoosh
            s = NoiseBurst(kRate, 0.45, 400, 5000, 0.15, 0.3, seed);
            break;
        case 2:  // a zap
            s = Sweep(kRate, pitch * 6, pitch, 0.3, 2, 0.005, 0.12);
            break;
        case 3:  // a chime
            s = Tone(kRate, pitch * 2, 0.7, {{1, 0.6}, {2.01, 0.3}, {3.02, 0.15}}, 0.005, 0.25);
            break;
        default: {  // a fall with a noise tail
            s = Sweep(kRate, pitch * 2, pitch / 2, 0.6, 0, 0.01, 0.3);
            MixInto(s, NoiseBurst(kRate, 0.6, 1200, 300, 0.05, 0.2, seed), 0, 0.4);
        }
    }
    Normalize(s, 0.8);
    return s;
}

// The cross-fade can change the peak, so the level is set after it. It also covers the 10 ms in
// which Envelope falls to zero at the end, because the tail's weight is close to zero there.
Signal LoopOf(Signal s) {
    MakeLoopable(s, 0.25);
    Normalize(s, 0.6);
    return s;
}

// Only Role::Hit looks at hitIndex. The codec returned is one that EncodeAudx writes, never MP3,
// as the effect list requires.
std::pair<Signal, AudioCodec> MakeEffect(int32_t id, Role role, int hitIndex) {
    uint32_t seed = uint32_t(id) * 104729u;
    switch (role) {
        case Role::ParchmentOpen: {
            Signal s = NoiseBurst(kRate, 0.35, 800, 4500, 0.12, 0.2, seed);
            Normalize(s, 0.6);
            return {s, AudioCodec::ADPCM};
        }
        case Role::ParchmentClose: {
            Signal s = NoiseBurst(kRate, 0.3, 4500, 700, 0.02, 0.12, seed);
            Normalize(s, 0.6);
            return {s, AudioCodec::ADPCM};
        }
        case Role::Click: {
            Signal s = Tone(kRate, 1400, 0.031, {{1, 0.7}, {2.3, 0.3}}, 0.0005, 0.008);
            MixInto(s, NoiseBurst(kRate, 0.02, 6000, 3000, 0.0005, 0.005, seed), 0, 0.3);
            Normalize(s, 0.7);
            return {s, AudioCodec::PCM8};
        }
        case Role::Spell: {
            Signal s = Silence(kRate, 2, 0.9);
            for (int k = 0; k < 4; ++k) {
                // The notes are 4 semitones apart, 440 to 880 Hz. Each starts 0.08 s later but
                // lasts 0.1 s less, so the last ends at 0.24 + 0.6 = 0.84 s, inside the 0.9 s that
                // MixInto can fill.
                Signal t = Tone(kRate, 440 * std::pow(2.0, (k * 4) / 12.0), 0.9 - 0.1 * k, {{1, 0.5}, {3, 0.2}}, 0.02, 0.3);
                MixInto(s, ToStereo(t, k % 2 ? 0.6 : -0.6), 0.08 * k, 0.4);
            }
            Normalize(s, 0.8);
            return {s, AudioCodec::PCM16};
        }
        case Role::MenuHover: {
            Signal s = Tone(kRate, 880, 0.25, {{1, 0.6}, {2, 0.2}}, 0.01, 0.08);
            Normalize(s, 0.5);
            return {s, AudioCodec::ADPCM};
        }
        case Role::Spare:
            return {GenericEffect(id), AudioCodec::ADPCM};
        case Role::Test: {
            Signal s = Tone(kRate, 660, 0.8, {{1, 0.6}, {1.5, 0.3}, {2, 0.2}}, 0.01, 0.3);
            Normalize(s, 0.8);
            return {s, AudioCodec::ADPCM};
        }
        case Role::Hit:
            // Three armours to each weapon: hitIndex 5 is weapon 2 and armour 3.
            return {HitSound(hitIndex / 3 + 1, hitIndex % 3 + 1, seed), AudioCodec::ADPCM};
        case Role::Rain:
            // Attack and decay of 0 keep the level steady, which a loop needs. The 4.25 s less the
            // cross-fade leave 4 s. Snow and sand below differ from this only in cutoff.
            return {LoopOf(NoiseBurst(kRate, 4.25, 3500, 3500, 0, 0, seed)), AudioCodec::ADPCM};
        case Role::Snow:
            return {LoopOf(NoiseBurst(kRate, 4.25, 500, 500, 0, 0, seed)), AudioCodec::ADPCM};
        case Role::Sand:
            return {LoopOf(NoiseBurst(kRate, 4.25, 1500, 1500, 0, 0, seed)), AudioCodec::ADPCM};
        case Role::Thunder: {
            Signal s = NoiseBurst(kRate, 2.6, 300, 80, 0.02, 0.9, seed);
            // A short crack on top of the rumble, with a seed of its own so that the two noises
            // differ.
            MixInto(s, NoiseBurst(kRate, 0.3, 3000, 800, 0.001, 0.1, seed + 1), 0, 0.5);
            Normalize(s, 0.9);
            return {s, AudioCodec::ADPCM};
        }
        case Role::SpellCast: {
            // Motes gathering: a rising shimmer over a soft breath.
            Signal s = Sweep(kRate, 300, 900, 0.5, 1, 0.08, 0.15);
            MixInto(s, Tone(kRate, 1200, 0.45, {{1, 0.4}, {2.02, 0.2}}, 0.1, 0.2), 0.05, 0.4);
            MixInto(s, NoiseBurst(kRate, 0.5, 600, 3000, 0.2, 0.2, seed), 0, 0.3);
            Normalize(s, 0.7);
            return {s, AudioCodec::ADPCM};
        }
        case Role::SpellTravel: {
            Signal s = NoiseBurst(kRate, 0.6, 2500, 700, 0.05, 0.3, seed);
            MixInto(s, Sweep(kRate, 520, 380, 0.6, 0, 0.05, 0.3), 0, 0.35);
            Normalize(s, 0.6);
            return {s, AudioCodec::ADPCM};
        }
        case Role::SpellBurst: {
            Signal s = NoiseBurst(kRate, 0.9, 2200, 150, 0.003, 0.6, seed);
            MixInto(s, Sweep(kRate, 160, 45, 0.7, 0, 0.003, 0.5), 0, 0.7);
            Normalize(s, 0.85);
            return {s, AudioCodec::ADPCM};
        }
        case Role::SpellChime: {
            Signal s = Silence(kRate, 1, 1.0);
            // Steps of 7 semitones give 660, 989 and 1482 Hz. The last note ends at 0.18 + 0.8 =
            // 0.98 s, just inside the second set aside.
            for (int k = 0; k < 3; ++k)
                MixInto(s, Tone(kRate, 660 * std::pow(2.0, (k * 7) / 12.0), 0.8, {{1, 0.5}, {2.01, 0.25}}, 0.01, 0.35),
                        0.09 * k, 0.45);
            Normalize(s, 0.7);
            return {s, AudioCodec::ADPCM};
        }
        case Role::Generic:
            break;
    }
    // Every fifth one at a lower rate in plain PCM, so the set covers what the readers accept.
    Signal s = GenericEffect(id);
    // These IDs get the default kind of GenericEffect. Keeping every second of its 13230 frames
    // leaves 6615 at 11025 Hz, still 0.6 s.
    if (id % 5 == 4) {
        Signal low = Silence(11025, 1, 0);
        for (int i = 0; i < s.Frames(); i += 2) low.samples.push_back(s.samples[size_t(i)]);
        return {low, AudioCodec::PCM16};
    }
    return {s, AudioCodec::ADPCM};
}

// The type byte tells a reader which decoder to use, so it has to change together with the encoder
// called.
AudioListEntry Entry(int32_t id, const Signal& s, AudioCodec codec) {
    if (codec == AudioCodec::MP3) return {uint32_t(id), 2, EncodeMp3(s, s.channels == 2 ? 96 : 48)};
    return {uint32_t(id), 1, EncodeAudx(s, codec)};
}

// Gives effect IDs their roles, then builds the three lists and adds them at the positions the
// definitions name. Effect and music IDs are gathered in a std::set, which drops duplicates and
// yields the ascending order that WriteAudioList insists on; IDs of 0 or less are skipped.
void WriteSounds(DataSet& set) {
    using namespace Data2;
    DefinitionNeeds needs = ReadDefinitionNeeds(set);
    TSoundTable table;
    {
        Platform::MemoryStream s(set.archives["globals"][needs.index[dfSoundTable]]);
        ReadSoundTable(s, table);
    }
    // emplace keeps the first entry, so an ID with several uses takes its role in the order
    // interface, spell, weather. A role alone adds no sound: only the IDs in effectIDs are made.
    std::map<int32_t, std::pair<Role, int>> roles;
    const Role interfaceRoles[7] = {Role::ParchmentOpen, Role::ParchmentClose, Role::Click, Role::Spell,
                                    Role::MenuHover,     Role::Spare,          Role::Test};
    // Slots 0 to 6 have fixed roles and those from 7 on are hits counted from 0, so slot 12 has
    // hitIndex 5. The index is negative below slot 7, where the roles ignore it.
    for (int i = 0; i < kInterfaceSounds; ++i)
        if (table.SoundIDs[i] != 0) roles.emplace(table.SoundIDs[i], std::make_pair(i < 7 ? interfaceRoles[i] : Role::Hit, i - 7));
    roles.emplace(kSpellCastSound, std::make_pair(Role::SpellCast, 0));
    roles.emplace(kSpellTravelSound, std::make_pair(Role::SpellTravel, 0));
    roles.emplace(kSpellBurstSound, std::make_pair(Role::SpellBurst, 0));
    roles.emplace(kSpellChimeSound, std::make_pair(Role::SpellChime, 0));
    const Role weatherRoles[4] = {Role::Rain, Role::Thunder, Role::Snow, Role::Sand};
    // weatherRoles must hold a role for every weather slot, in the order of the table.
    for (int w = 0; w < kWeatherSounds; ++w)
        if (table.Weather[w].SoundID != 0) roles.emplace(table.Weather[w].SoundID, std::make_pair(weatherRoles[w], 0));

    // The effect list is preloaded and its streams shared between tracks: "AUDX" only.
    std::vector<AudioListEntry> effects;
    std::set<int32_t> effectIDs(needs.effectSounds.begin(), needs.effectSounds.end());
    for (int32_t id : kScenarioAmbienceIDs) effectIDs.insert(id);
    for (int32_t id : effectIDs) {
        if (id <= 0) continue;
        auto it = roles.find(id);
        auto [signal, codec] = MakeEffect(id, it == roles.end() ? Role::Generic : it->second.first,
                                          it == roles.end() ? 0 : it->second.second);
        effects.push_back(Entry(id, signal, codec));
    }

    std::set<int32_t> musicIDs(needs.music.begin(), needs.music.end());
    for (int32_t id : kScenarioMusicIDs) musicIDs.insert(id);
    std::vector<AudioListEntry> music;
    int index = 0;
    for (int32_t id : musicIDs) {
        if (id <= 0) continue;
        bool minor = id == table.MusicIDs[muMainMenu] || id % 2 == 1;
        // Themes other than the briefing run at 90 to 108 beats a minute. At 96, eight bars take
        // 20 s; Music adds 1.5 s and MakeLoopable takes 1 s away, which leaves 20.5 s.
        double tempo = id == table.MusicIDs[muBriefing] ? 76 : 90 + 6 * (id % 4);
        Signal s = Music(kRate, 8, tempo, minor, uint32_t(id));
        MakeLoopable(s, 1.0);
        // The menu and credits themes as MP3, the others alternating, so both kinds are played.
        bool mp3 = id == table.MusicIDs[muMainMenu] || id == table.MusicIDs[muCredits] || index % 2 == 1;
        // Comes after the alternation so that the briefing theme is ADPCM wherever it falls in the
        // order.
        if (id == table.MusicIDs[muBriefing]) mp3 = false;
        music.push_back(Entry(id, s, mp3 ? AudioCodec::MP3 : AudioCodec::ADPCM));
        ++index;
    }

    std::vector<AudioListEntry> speech;
    for (int32_t id = 1; id <= kSpeechCount; ++id) {
        // Speech 1 has 7 * 22050 = 154350 frames, which reaches past the preview's start at
        // 121250. Speech 2 lasts 3.8 s, or 83790 frames, so the resize below only cuts and never
        // pads with silence.
        double seconds = id == 1 ? 7.0 : 3.0 + 0.4 * id;
        Signal s = Voice(kRate, seconds, 110 + 25 * (id % 3), uint32_t(id) * 31u);
        FadeEdges(s, 0.02);
        if (id == 2) s.samples.resize(65536);  // exactly one seek-table block
        if (id == 1 && s.Frames() <= kSpeechPreviewStart) throw std::runtime_error("speech 1 is too short for the preview");
        speech.push_back(Entry(id, s, id == 3 ? AudioCodec::MP3 : AudioCodec::ADPCM));
    }

    set.AddMember("sounds", needs.index[dfEffectAudioList], WriteAudioList(effects));
    set.AddMember("sounds", needs.index[dfMusicAudioList], WriteAudioList(music));
    set.AddMember("sounds", needs.index[dfSpeechAudioList], WriteAudioList(speech));
    std::printf("mkdata:   %zu effects, %zu music themes, %zu speeches\n", effects.size(), music.size(), speech.size());
}

}  // namespace

// After the definition tables (100), whose needs it reads, and before their cross-check (990).
MKDATA_STEP(510, "sounds", WriteSounds);

}  // namespace MkData
