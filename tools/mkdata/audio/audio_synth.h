// Sound synthesis for the sample data: tones, chords, noise bursts, a voice-like buzz, little
// pieces of music. Every sound of the data set is made here; nothing is recorded or fetched.
#pragma once

#include <cstdint>
#include <vector>

namespace MkData {

// A mono or stereo signal in floating point, -1..1, interleaved.
struct Signal {
    int rate = 22050;
    int channels = 1;
    std::vector<float> samples;
    int Frames() const { return int(samples.size()) / channels; }
};

// Deterministic noise, so that every build of the data set is byte for byte the same.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return float(int32_t(state_ >> 8) - (1 << 23)) / float(1 << 23);
    }

private:
    uint32_t state_;
};

Signal Silence(int rate, int channels, double seconds);
// A sum of sine partials (frequency ratio, amplitude) with an attack/decay envelope.
Signal Tone(int rate, double freq, double seconds, const std::vector<std::pair<double, double>>& partials,
            double attack, double decay);
// Filtered noise; cutoff moves from cutoff0 to cutoff1 (Hz) over the sound.
Signal NoiseBurst(int rate, double seconds, double cutoff0, double cutoff1, double attack, double decay, uint32_t seed);
// A frequency sweep with a simple waveform (0 sine, 1 saw, 2 square).
Signal Sweep(int rate, double f0, double f1, double seconds, int wave, double attack, double decay);
// Voice-like syllables: a pulse train through vowel formants, with consonant noise between.
Signal Voice(int rate, double seconds, double pitch, uint32_t seed);
// A little piece: chords, bass and an arpeggio for a number of bars, stereo.
Signal Music(int rate, int bars, double tempo, bool minor, uint32_t seed);

// Mixing and shaping.
void MixInto(Signal& target, const Signal& source, double at, double gain);
Signal ToStereo(const Signal& mono, double pan);
void Normalize(Signal& s, double peak);
// Cross-fades the end into the start so that the sound loops without a click.
void MakeLoopable(Signal& s, double seconds);
void FadeEdges(Signal& s, double seconds);

// 16-bit (or 8-bit unsigned) PCM bytes of the signal.
std::vector<int16_t> ToPcm16(const Signal& s);
std::vector<uint8_t> ToPcm8(const Signal& s);

}  // namespace MkData
