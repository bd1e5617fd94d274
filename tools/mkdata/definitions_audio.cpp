// Step "sample sounds": the three audio lists of the definitions, one short generated sound for
// every ID the tables use: effects as tone bursts, music as short looping tunes, speech as a
// murmur of syllables.
#include <cmath>
#include <cstdio>
#include <memory>

#include "definitions_tables.h"
#include "foundation/game_definitions_tables.h"
#include "platform/stream.h"
#include "sound/ax_stream.h"

namespace MkData {

namespace {

constexpr uint32_t kRate = 22050;

// A memory stream that hands its bytes over when the audio writer that owns it deletes it.
class CaptureStream : public Platform::MemoryStream {
public:
    explicit CaptureStream(MkData::Bytes& out) : out_(out) {}
    ~CaptureStream() override { out_ = std::move(MemoryStream::Bytes()); }

private:
    MkData::Bytes& out_;
};

Bytes EncodeAudx(const std::vector<int16_t>& samples) {
    Bytes out;
    auto* capture = new CaptureStream(out);
    Astreams::TAXStream ax;
    Astreams::TAudioFormat format;
    format.SampleRate = kRate;
    format.BitsPerSample = 16;
    format.Channels = 1;
    ax.Open(capture, Astreams::axWrite, format);
    ax.Write(samples.data(), int32_t(samples.size()));
    ax.Close();
    return out;
}

// A tone whose pitch follows the ID, with a short attack and a decay.
std::vector<int16_t> Tone(int32_t id, double seconds) {
    double frequency = 220.0 * std::pow(2.0, double(id % 24) / 12.0);
    size_t n = size_t(seconds * kRate);
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double envelope = std::min(1.0, t * 200.0) * std::exp(-t * 6.0 / seconds);
        double v = std::sin(2 * M_PI * frequency * t) + 0.3 * std::sin(4 * M_PI * frequency * t);
        s[i] = int16_t(v * envelope * 9000.0);
    }
    return s;
}

// Noise shaped like rain, wind or sand: loops without a click because it is noise.
std::vector<int16_t> Noise(int32_t id, double seconds) {
    size_t n = size_t(seconds * kRate);
    std::vector<int16_t> s(n);
    uint32_t state = uint32_t(id) * 2654435761u + 1;
    double low = 0;
    for (size_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        double white = double(int32_t(state >> 16) - 32768) / 32768.0;
        low += (white - low) * (0.05 + 0.05 * (id % 4));
        s[i] = int16_t(low * 12000.0);
    }
    return s;
}

// A tune of eight notes from a pentatonic scale chosen by the ID.
std::vector<int16_t> Tune(int32_t id) {
    static const int scale[5] = {0, 2, 4, 7, 9};
    std::vector<int16_t> s;
    for (int note = 0; note < 8; ++note) {
        int step = scale[(id * 3 + note * (id + 2)) % 5] + 12 * ((note + id) % 2);
        auto tone = Tone(step, 0.5);
        s.insert(s.end(), tone.begin(), tone.end());
    }
    return s;
}

Bytes AudioList(const std::vector<std::pair<uint32_t, Bytes>>& entries) {
    Platform::MemoryStream s;
    s.WriteValue<uint32_t>(0x4C445541);  // "AUDL"
    s.WriteValue<int32_t>(int32_t(entries.size()));
    uint32_t offset = 0;
    for (const auto& [id, data] : entries) {
        s.WriteValue<uint32_t>(id);
        s.WriteValue<uint32_t>(offset);
        s.WriteValue<uint32_t>(uint32_t(data.size()));
        s.WriteValue<uint8_t>(1);  // AUDX
        for (int i = 0; i < 3; ++i) s.WriteValue<uint8_t>(0);
        offset += uint32_t(data.size());
    }
    for (const auto& entry : entries) s.WriteBuffer(entry.second.data(), int64_t(entry.second.size()));
    return s.Bytes();
}

void WriteSounds(DataSet& set) {
    using namespace Data2;
    DefinitionNeeds needs = ReadDefinitionNeeds(set);
    std::set<int32_t> weather;
    {
        Platform::MemoryStream table(set.archives["globals"][needs.index[dfSoundTable]]);
        TSoundTable sounds;
        ReadSoundTable(table, sounds);
        for (const auto& w : sounds.Weather)
            if (w.SoundID != 0 && w.SoundID != sounds.Weather[wtThunder].SoundID) weather.insert(w.SoundID);
    }
    std::vector<std::pair<uint32_t, Bytes>> effects, music, speech;
    // std::set keeps the IDs ascending, as the lists require.
    for (int32_t id : needs.effectSounds)
        effects.emplace_back(uint32_t(id), EncodeAudx(weather.count(id) ? Noise(id, 2.0) : Tone(id, 0.3)));
    for (int32_t id : needs.music) music.emplace_back(uint32_t(id), EncodeAudx(Tune(id)));
    // The sample scenarios name their music themselves: 4 and 5 for fights, 6 on the map.
    for (int32_t id : {4, 5, 6})
        if (!needs.music.count(id)) music.emplace_back(uint32_t(id), EncodeAudx(Tune(id)));
    for (int32_t id = 1; id <= 3; ++id) {
        std::vector<int16_t> s;
        for (int syllable = 0; syllable < 4; ++syllable) {
            auto t = Tone(id * 5 + syllable * 3, 0.18);
            s.insert(s.end(), t.begin(), t.end());
        }
        speech.emplace_back(uint32_t(id), EncodeAudx(s));
    }
    set.AddMember("sounds", needs.index[dfEffectAudioList], AudioList(effects));
    set.AddMember("sounds", needs.index[dfMusicAudioList], AudioList(music));
    set.AddMember("sounds", needs.index[dfSpeechAudioList], AudioList(speech));
}

}  // namespace

MKDATA_STEP(500, "sample sounds", WriteSounds);

}  // namespace MkData
