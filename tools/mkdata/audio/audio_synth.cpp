/*
 * Builds sounds as floating-point samples from sine partials, swept waves and filtered noise, then
 * mixes, shapes and rounds them to PCM. The generators start from Silence, which fixes rate,
 * channels and length, and Tone, NoiseBurst and Sweep shape their frames with Envelope. Sums may
 * leave -1..1 on the way; Normalize sets the level, and ToPcm16 and ToPcm8 clip what is still too
 * loud. Noise comes from seeded generators, so the order of the draws is part of the result.
 */
#include "audio_synth.h"

#include <algorithm>
#include <cmath>

namespace MkData {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// An attack or decay of 0 switches that factor off. Decay is a time constant: after that many
// seconds the level is down to 37%. The tail is a ramp of 10 ms, so 5 ms before the end it halves
// the level.
double Envelope(double t, double length, double attack, double decay) {
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double d = decay > 0 ? std::exp(-t / decay) : 1.0;
    double tail = std::min(1.0, (length - t) / 0.01);  // no click at the very end
    return a * d * std::max(0.0, tail);
}

// A two-pole resonator for the voice's formants.
struct Resonator {
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    // A positive bandwidth keeps r below 1, so the ringing dies away; 60 Hz at 22050 gives about
    // 0.9915, and a narrower band rings longer. Only the coefficients change here: y1 and y2 carry
    // on from one syllable into the next.
    void Set(double freq, double bandwidth, int rate) {
        double r = std::exp(-M_PI * bandwidth / rate);
        a1 = 2 * r * std::cos(kTwoPi * freq / rate);
        a2 = -r * r;
        gain = 1 - r;
    }
    double Run(double x) {
        double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace

Signal Silence(int rate, int channels, double seconds) {
    Signal s;
    s.rate = rate;
    s.channels = channels;
    s.samples.assign(size_t(std::lround(seconds * rate)) * size_t(channels), 0.0f);
    return s;
}

Signal Tone(int rate, double freq, double seconds, const std::vector<std::pair<double, double>>& partials,
            double attack, double decay) {
    Signal s = Silence(rate, 1, seconds);
    for (int i = 0; i < s.Frames(); ++i) {
        double t = double(i) / rate;
        double v = 0;
        // Partials at or above half the rate are left out, as they would alias: at 22050 a ratio
        // of 3 on 5000 Hz is 15000 and is dropped.
        for (const auto& [ratio, amp] : partials)
            if (freq * ratio < rate / 2.0) v += amp * std::sin(kTwoPi * freq * ratio * t);
        s.samples[size_t(i)] = float(v * Envelope(t, seconds, attack, decay));
    }
    return s;
}

Signal NoiseBurst(int rate, double seconds, double cutoff0, double cutoff1, double attack, double decay,
                  uint32_t seed) {
    Signal s = Silence(rate, 1, seconds);
    Noise n(seed);
    double low = 0, band = 0;
    for (int i = 0; i < s.Frames(); ++i) {
        double t = double(i) / rate;
        double cutoff = cutoff0 + (cutoff1 - cutoff0) * (t / seconds);
        // Above 1 the filters would overshoot their input. At 22050 the cap is reached from about
        // 3474 Hz, so higher cutoffs all sound alike.
        double k = std::min(0.99, kTwoPi * cutoff / rate);
        low += k * (n.Next() - low);
        band += k * (low - band);
        s.samples[size_t(i)] = float((low - 0.5 * band) * 2.5 * Envelope(t, seconds, attack, decay));
    }
    return s;
}

Signal Sweep(int rate, double f0, double f1, double seconds, int wave, double attack, double decay) {
    Signal s = Silence(rate, 1, seconds);
    double phase = 0;
    for (int i = 0; i < s.Frames(); ++i) {
        double t = double(i) / rate;
        // Equal times give equal ratios, so a sweep from 300 to 900 passes 520 Hz halfway. Both
        // frequencies must be above zero.
        double f = f0 * std::pow(f1 / f0, t / seconds);
        phase += f / rate;
        phase -= std::floor(phase);
        double v = wave == 0 ? std::sin(kTwoPi * phase) : wave == 1 ? 2 * phase - 1 : (phase < 0.5 ? 0.7 : -0.7);
        s.samples[size_t(i)] = float(v * Envelope(t, seconds, attack, decay));
    }
    return s;
}

Signal Voice(int rate, double seconds, double pitch, uint32_t seed) {
    // Formants (F1, F2, F3) of five vowels.
    static const double vowels[5][3] = {{730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010},
                                        {570, 840, 2410},  {300, 870, 2240}};
    Signal s = Silence(rate, 1, seconds);
    Noise n(seed);
    Resonator f[3];
    double phase = 0;
    int frames = s.Frames();
    int at = 0;
    while (at < frames) {
        // A syllable: a short consonant, a vowel; now and then a pause between words.
        int vowel = int((n.Next() + 1) * 2.5) % 5;
        for (int k = 0; k < 3; ++k) f[k].Set(vowels[vowel][k], 60 + 40 * k, rate);
        // The consonant takes 0.03 to 0.09 s and the vowel 0.12 to 0.28 s. An extra draw from n
        // anywhere in this loop would change every syllable after it.
        int consonant = int(rate * (0.03 + 0.03 * (n.Next() + 1)));
        int length = int(rate * (0.12 + 0.08 * (n.Next() + 1)));
        double bend = 1 + 0.15 * n.Next();
        for (int i = 0; i < consonant && at < frames; ++i, ++at)
            s.samples[size_t(at)] = float(0.15 * n.Next() * std::sin(M_PI * i / consonant));
        for (int i = 0; i < length && at < frames; ++i, ++at) {
            double t = double(at) / rate;
            double p = pitch * bend * (1 + 0.05 * std::sin(kTwoPi * 0.7 * t)) * (1 - 0.1 * double(i) / length);
            phase += p / rate;
            double pulse = 0;
            // One pulse of a single sample per pitch period, about every 200 frames at 110 Hz and
            // 22050. Keeping the remainder of phase stops the pitch from drifting.
            if (phase >= 1) {
                phase -= 1;
                pulse = 1;
            }
            double x = pulse * 4 + 0.02 * n.Next();
            double v = f[0].Run(x) + 0.6 * f[1].Run(x) + 0.3 * f[2].Run(x);
            s.samples[size_t(at)] = float(v * std::sin(M_PI * i / length));
        }
        // The frames jumped over stay at zero from Silence. This may take at past the end, which
        // just ends the loop.
        if (n.Next() > 0.55) at += int(rate * 0.12);
    }
    Normalize(s, 0.8);
    return s;
}

Signal Music(int rate, int bars, double tempo, bool minor, uint32_t seed) {
    const double beat = 60.0 / tempo;
    const double barLength = 4 * beat;
    // The 1.5 s after the last bar leave room for notes that ring past it, since MixInto drops
    // what does not fit.
    Signal out = Silence(rate, 2, bars * barLength + 1.5);
    Noise n(seed);
    const int major[] = {0, 2, 4, 5, 7, 9, 11};
    const int minorScale[] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = minor ? minorScale : major;
    const int progressions[4][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {5, 3, 0, 4}, {0, 4, 5, 3}};
    const int* prog = progressions[seed % 4];
    double root = 110.0 * std::pow(2.0, double(seed % 5) / 12.0);
    // Degrees count scale steps, seven to an octave. Degree 9 in octave 1 of the major scale has d
    // = 2, so 4 semitones, plus 12 * (1 + 1), which makes 28 above the root.
    auto note = [&](int degree, int octave) {
        int d = ((degree % 7) + 7) % 7;
        int semis = scale[d] + 12 * (octave + (degree < 0 ? -1 : degree / 7));
        return root * std::pow(2.0, semis / 12.0);
    };
    for (int bar = 0; bar < bars; ++bar) {
        int chord = prog[bar % 4];
        double t0 = bar * barLength;
        // Pad: the triad, held for the bar.
        for (int k = 0; k < 3; ++k) {
            Signal pad = Tone(rate, note(chord + 2 * k, 1), barLength + 0.3, {{1, 0.5}, {2, 0.15}, {3, 0.05}}, 0.3, 3.0);
            MixInto(out, ToStereo(pad, -0.5 + 0.5 * k), t0, 0.12);
        }
        // Bass on the beats.
        for (int b = 0; b < 4; ++b) {
            Signal bass = Tone(rate, note(chord, 0) / 2, beat * 0.9, {{1, 0.8}, {2, 0.3}}, 0.01, 0.35);
            MixInto(out, ToStereo(bass, 0), t0 + b * beat, 0.3);
        }
        // Arpeggio in eighths, now and then a step of the melody above it.
        for (int e = 0; e < 8; ++e) {
            // The eighths step 0, 2, 4, 2 above the chord's degree, twice a bar; adding 7 lifts a
            // note by an octave.
            int degree = chord + 2 * (e % 4 == 3 ? 1 : e % 4);
            if (n.Next() > 0.6) degree += 7;
            Signal pluck = Tone(rate, note(degree, 2), beat * 0.6, {{1, 0.6}, {2, 0.25}, {4, 0.08}}, 0.005, 0.18);
            MixInto(out, ToStereo(pluck, e % 2 ? 0.4 : -0.4), t0 + e * beat / 2, 0.16);
        }
        if (bar % 2 == 1) {
            Signal hat = NoiseBurst(rate, 0.08, 6000, 4000, 0.001, 0.03, seed + uint32_t(bar));
            for (int b = 0; b < 4; ++b) MixInto(out, ToStereo(hat, 0.2), t0 + b * beat + beat / 2, 0.1);
        }
    }
    Normalize(out, 0.85);
    return out;
}

// Adds without clipping or resampling, so both signals need the same rate. Frames outside the
// target are dropped; the target never grows. A mono source goes to every channel, and a mono
// target takes only the left of a stereo source.
void MixInto(Signal& target, const Signal& source, double at, double gain) {
    int start = int(std::lround(at * target.rate));
    for (int i = 0; i < source.Frames(); ++i) {
        int f = start + i;
        if (f < 0 || f >= target.Frames()) continue;
        for (int c = 0; c < target.channels; ++c) {
            float v = source.samples[size_t(i) * source.channels + size_t(source.channels == 2 ? c : 0)];
            target.samples[size_t(f) * target.channels + c] += float(v * gain);
        }
    }
}

Signal ToStereo(const Signal& mono, double pan) {
    if (mono.channels == 2) return mono;
    Signal s = Silence(mono.rate, 2, 0);
    s.samples.resize(mono.samples.size() * 2);
    // Equal power: the squares of l and r add up to 1. A pan of -0.6 gives 0.894 and 0.447.
    // Outside -1..1 one of the roots would be of a negative number.
    double l = std::sqrt(0.5 * (1 - pan)), r = std::sqrt(0.5 * (1 + pan));
    for (size_t i = 0; i < mono.samples.size(); ++i) {
        s.samples[2 * i] = float(mono.samples[i] * l);
        s.samples[2 * i + 1] = float(mono.samples[i] * r);
    }
    return s;
}

void Normalize(Signal& s, double peak) {
    float m = 0;
    for (float v : s.samples) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (float& v : s.samples) v = float(v * peak / m);
}

// Frame 0 becomes the old frame at frames - n, the one that followed the last frame kept, so the
// jump back continues the sound. The result is n frames shorter: 4.25 s at 22050 are 93713 frames,
// of which 5512 are folded in and 88201 remain.
void MakeLoopable(Signal& s, double seconds) {
    int n = std::min(int(seconds * s.rate), s.Frames() / 2);
    int frames = s.Frames();
    for (int i = 0; i < n; ++i) {
        double w = double(i) / n;
        for (int c = 0; c < s.channels; ++c) {
            size_t head = size_t(i) * s.channels + c;
            size_t tail = size_t(frames - n + i) * s.channels + c;
            s.samples[head] = float(s.samples[head] * w + s.samples[tail] * (1 - w));
        }
    }
    s.samples.resize(size_t(frames - n) * s.channels);
}

void FadeEdges(Signal& s, double seconds) {
    int n = std::min(int(seconds * s.rate), s.Frames() / 2);
    int frames = s.Frames();
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < s.channels; ++c) {
            double w = double(i) / n;
            s.samples[size_t(i) * s.channels + c] *= float(w);
            s.samples[size_t(frames - 1 - i) * s.channels + c] *= float(w);
        }
}

// Clamping comes before the cast, which would otherwise wrap loud samples round. 0.5 gives 16384
// and -1 gives -32767, so -32768 is never made.
std::vector<int16_t> ToPcm16(const Signal& s) {
    std::vector<int16_t> out(s.samples.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(double(s.samples[i]), -1.0, 1.0) * 32767.0));
    return out;
}

// Silence is 128 and the range is 1 to 255; 0.5 gives 192.
std::vector<uint8_t> ToPcm8(const Signal& s) {
    std::vector<uint8_t> out(s.samples.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t(std::lround(128.0 + std::clamp(double(s.samples[i]), -1.0, 1.0) * 127.0));
    return out;
}

}  // namespace MkData
