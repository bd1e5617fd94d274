#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/sound_device.h"

namespace Platform {

struct MixerVoice {
    PcmFormat format;
    uint32_t bytesPerFrame = 4;
    uint32_t frames = 0;
    std::vector<uint8_t> ring;
    bool playing = false;
    bool looping = false;
    BufferFocus focus = BufferFocus::Normal;
    int32_t attenuation = 0;
    int32_t gain = 1 << 15;  // Q15
    uint64_t phase = 0;      // 32.32 frames into the ring
    uint64_t step = 1ull << 32;
    // The piece handed out by Lock: written there without the mixer's lock, copied into the ring
    // under it by Unlock. The mixer reads the ring at any frame (a looping buffer's last frame
    // blends with frame 0), so the writer never touches the ring itself.
    std::vector<uint8_t> staging;
    uint32_t lockOffset = 0;
    uint32_t lockFirst = 0;
    bool locked = false;
};

namespace {
std::atomic<bool> g_applicationFocus{true};
}

void SetApplicationFocus(bool focused) { g_applicationFocus = focused; }
bool HasApplicationFocus() { return g_applicationFocus; }

// ---- buffers

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<MixerVoice> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice)) {}

SoundBuffer::~SoundBuffer() { mixer_->Remove(voice_.get()); }

const PcmFormat& SoundBuffer::Format() const { return voice_->format; }
uint32_t SoundBuffer::Size() const { return uint32_t(voice_->ring.size()); }

int32_t SoundBuffer::SetVolume(int32_t hundredthsOfDb) {
    if (hundredthsOfDb > 0 || hundredthsOfDb < -10000) return DSERR_INVALIDPARAM;
    double g = std::pow(10.0, double(hundredthsOfDb) / 2000.0);
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    voice_->attenuation = hundredthsOfDb;
    voice_->gain = hundredthsOfDb <= -10000 ? 0 : int32_t(std::lround(g * 32768.0));
    return DS_OK;
}

int32_t SoundBuffer::GetVolume() const {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    return voice_->attenuation;
}

int32_t SoundBuffer::SetCurrentPosition(uint32_t byteOffset) {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    if (byteOffset >= voice_->ring.size() && byteOffset != 0) return DSERR_INVALIDPARAM;
    voice_->phase = uint64_t(byteOffset / voice_->bytesPerFrame) << 32;
    return DS_OK;
}

int32_t SoundBuffer::GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) const {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    uint32_t pos = uint32_t(voice_->phase >> 32) * voice_->bytesPerFrame;
    if (playCursor) *playCursor = pos;
    if (writeCursor) *writeCursor = pos;
    return DS_OK;
}

int32_t SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2,
                           uint32_t* size2) {
    uint32_t size = Size();
    *part1 = nullptr;
    *size1 = 0;
    if (part2) *part2 = nullptr;
    if (size2) *size2 = 0;
    if (mixer_->failLocks_) return DSERR_BUFFERLOST;
    if (offset >= size || bytes > size || bytes == 0) return DSERR_INVALIDPARAM;
    uint32_t first = std::min(bytes, size - offset);
    if (first < bytes && (!part2 || !size2)) return DSERR_INVALIDPARAM;
    MixerVoice& v = *voice_;
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    // The piece starts as the ring holds it, so a caller may read before it writes. A new lock
    // replaces one that was never unlocked.
    v.staging.resize(bytes);
    std::memcpy(v.staging.data(), v.ring.data() + offset, first);
    if (first < bytes) std::memcpy(v.staging.data() + first, v.ring.data(), bytes - first);
    v.lockOffset = offset;
    v.lockFirst = first;
    v.locked = true;
    *part1 = v.staging.data();
    *size1 = first;
    if (first < bytes) {
        *part2 = v.staging.data() + first;
        *size2 = bytes - first;
    }
    return DS_OK;
}

int32_t SoundBuffer::Unlock(void* part1, uint32_t size1, void* part2, uint32_t size2) {
    MixerVoice& v = *voice_;
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    if (!v.locked || part1 != v.staging.data() || size1 > v.lockFirst) return DSERR_INVALIDPARAM;
    const uint32_t second = uint32_t(v.staging.size()) - v.lockFirst;
    if (size2 > 0 && (part2 != v.staging.data() + v.lockFirst || size2 > second)) return DSERR_INVALIDPARAM;
    // Only the bytes the caller says it wrote reach the ring.
    std::memcpy(v.ring.data() + v.lockOffset, v.staging.data(), size1);
    if (size2 > 0) std::memcpy(v.ring.data(), v.staging.data() + v.lockFirst, size2);
    v.locked = false;
    return DS_OK;
}

int32_t SoundBuffer::Play(bool looping) {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    voice_->playing = true;
    voice_->looping = looping;
    return DS_OK;
}

int32_t SoundBuffer::Stop() {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    voice_->playing = false;
    return DS_OK;
}

bool SoundBuffer::IsPlaying() const {
    std::lock_guard<std::mutex> lock(mixer_->mutex_);
    return voice_->playing;
}

// ---- mixer

Mixer::Mixer(uint32_t outputRate) : outputRate_(outputRate) {}

int32_t Mixer::CreateBuffer(const PcmFormat& format, uint32_t bytes, std::unique_ptr<SoundBuffer>& out,
                            BufferFocus focus) {
    out.reset();
    if (format.SampleRate < 1 || format.SampleRate > 96000 || (format.BitsPerSample != 8 && format.BitsPerSample != 16) ||
        (format.Channels != 1 && format.Channels != 2))
        return DSERR_BADFORMAT;
    uint32_t bpf = format.BytesPerFrame();
    if (bytes < bpf || bytes % bpf != 0 || bytes > (1u << 28)) return DSERR_INVALIDPARAM;
    auto voice = std::make_shared<MixerVoice>();
    voice->format = format;
    voice->focus = focus;
    voice->bytesPerFrame = bpf;
    voice->frames = bytes / bpf;
    voice->ring.assign(bytes, format.BitsPerSample == 8 ? 0x80 : 0);
    voice->step = (uint64_t(format.SampleRate) << 32) / outputRate_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        voices_.push_back(voice);
    }
    out.reset(new SoundBuffer(shared_from_this(), std::move(voice)));
    return DS_OK;
}

void Mixer::Remove(MixerVoice* voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [voice](const std::shared_ptr<MixerVoice>& v) { return v.get() == voice; }),
                  voices_.end());
}

int Mixer::BufferCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(voices_.size());
}

namespace {

// One channel of a frame as a 16-bit value; 8-bit samples are unsigned around 0x80.
template <int Bits, int Channels>
inline int32_t Sample(const uint8_t* ring, uint32_t frame, int channel) {
    const size_t at = size_t(frame) * Channels + (Channels == 2 ? size_t(channel) : 0);
    if constexpr (Bits == 8) {
        return (int32_t(ring[at]) - 128) << 8;
    } else {
        int16_t s;
        std::memcpy(&s, ring + 2 * at, 2);
        return s;
    }
}

// Linear interpolation at frac / 2^32 of the way to the next frame (exactly s when frac is 0).
inline int32_t Between(int32_t s, int32_t next, uint32_t frac) {
    return s + int32_t((int64_t(next - s) * int64_t(frac)) >> 32);
}
// Both factors are within 16 bits, so the product fits 32 bits.
inline int32_t Gained(int32_t s, int32_t gain) { return (s * gain) >> 15; }
// floor((x + y) / 2) without leaving 16 bits.
inline int16_t Halfway(int16_t x, int16_t y) { return int16_t((x & y) + ((x ^ y) >> 1)); }

// Output frames are mixed in blocks of this many: loops of a fixed count over arrays of their own
// are what the compiler turns into vector code.
constexpr int kBlock = 64;

// A voice's samples for one block, interleaved as its channels are.
template <int Channels>
using BlockSamples = int16_t[kBlock * Channels];

// Frames first .. first + count - 1 of the ring as 16-bit samples, the rest of `into` zero.
template <int Bits, int Channels, int Size>
void TakeFrames(const uint8_t* ring, uint32_t first, int count, int16_t (&into)[Size]) {
    const size_t n = size_t(count) * Channels;
    if constexpr (Bits == 16) {
        std::memcpy(into, ring + size_t(first) * Channels * 2, n * 2);
    } else {
        const uint8_t* from = ring + size_t(first) * Channels;
        for (size_t i = 0; i < n; ++i) into[i] = int16_t((int32_t(from[i]) - 128) << 8);
    }
    std::fill(into + n, into + Size, int16_t(0));
}

// Frames as one word each (a stereo pair of samples, or one mono sample), so that the frames of
// several fractions interleave as whole words.
template <int Channels>
using FrameWord = std::conditional_t<Channels == 2, uint32_t, uint16_t>;

// out frame g * Count + q is frame g of parts[q].
template <int Channels, int Count, int N>
void Interleave(const int16_t (&parts)[Count][N], BlockSamples<Channels>& out) {
    using W = FrameWord<Channels>;
    constexpr int groups = N / Channels;
    W words[Count][groups], all[Count * groups];
    std::memcpy(words, parts, sizeof words);
    for (int g = 0; g < groups; ++g)
        for (int q = 0; q < Count; ++q) all[g * Count + q] = words[q][g];
    std::memcpy(out, all, sizeof all);
}

// A block at a half or a quarter of the output's rate that starts on frame `first` itself:
// output frame g * m + q lies q / m of the way from frame first + g to the next. There the
// interpolation a + (b - a) * q / m, rounded down, is exactly a mean of means: halfway for
// q = m / 2, and halfway between that and either end for the quarters.
template <int Bits, int Channels, int Shift>
void InterpolateBlock(const uint8_t* ring, uint32_t first, BlockSamples<Channels>& out) {
    constexpr int m = 1 << Shift, groups = kBlock / m, n = groups * Channels;
    int16_t frames[(groups + 1) * Channels];
    TakeFrames<Bits, Channels>(ring, first, groups + 1, frames);
    int16_t parts[m][n];
    for (int i = 0; i < n; ++i) {
        const int16_t a = frames[i], b = frames[i + Channels], mid = Halfway(a, b);
        parts[0][i] = a;
        if constexpr (Shift == 1) {
            parts[1][i] = mid;
        } else {
            parts[1][i] = Halfway(a, mid);
            parts[2][i] = mid;
            parts[3][i] = Halfway(mid, b);
        }
    }
    Interleave<Channels>(parts, out);
}

// A block at any other rate: each output frame works out its own frame and fraction.
template <int Bits, int Channels>
void InterpolateAnyBlock(const uint8_t* ring, uint64_t phase, uint64_t step, BlockSamples<Channels>& out) {
    for (int i = 0; i < kBlock; ++i, phase += step) {
        const uint32_t f = uint32_t(phase >> 32), frac = uint32_t(phase);
        for (int c = 0; c < Channels; ++c)
            out[i * Channels + c] =
                int16_t(Between(Sample<Bits, Channels>(ring, f, c), Sample<Bits, Channels>(ring, f + 1, c), frac));
    }
}

template <int Channels>
void AddBlock(const BlockSamples<Channels>& s, int32_t gain, int32_t* acc) {
    if constexpr (Channels == 2) {
        if (gain == 1 << 15) {
            // Full volume: (s * 2^15) >> 15 is s.
            for (int i = 0; i < kBlock * 2; ++i) acc[i] += s[i];
        } else {
            const int16_t g = int16_t(gain);
            for (int i = 0; i < kBlock * 2; ++i) acc[i] += (int32_t(s[i]) * g) >> 15;
        }
    } else {
        // Each sample to both channels first, then as a stereo block.
        int16_t both[kBlock * 2];
        for (int i = 0; i < kBlock; ++i) both[2 * i] = both[2 * i + 1] = s[i];
        AddBlock<2>(both, gain, acc);
    }
}

// One output frame, each channel interpolated and gained on its own.
template <int Bits, int Channels>
inline void MixFrame(const uint8_t* ring, uint64_t phase, int32_t gain, int32_t* acc) {
    const uint32_t f = uint32_t(phase >> 32), frac = uint32_t(phase);
    const int32_t left = Gained(Between(Sample<Bits, Channels>(ring, f, 0), Sample<Bits, Channels>(ring, f + 1, 0), frac), gain);
    acc[0] += left;
    acc[1] += Channels == 2 ? Gained(Between(Sample<Bits, 2>(ring, f, 1), Sample<Bits, 2>(ring, f + 1, 1), frac), gain) : left;
}

// Adds n output frames of a voice from phase on, where every frame read and the one after it lie
// in the ring (no wrap and no end in between).
template <int Bits, int Channels>
void MixSpan(const uint8_t* ring, uint64_t phase, uint64_t step, int32_t gain, int32_t* acc, int n) {
    // Steps of a whole, a half or a quarter frame need no multiply once a block starts on a frame;
    // the frames before that are mixed one by one. Gains fit 16 bits but full volume (2^15).
    int shift = -1;
    for (int k = 0; k <= 2; ++k)
        if (step == (uint64_t(1) << (32 - k)) && (uint32_t(phase) & uint32_t(step - 1)) == 0) shift = k;
    int i = 0;
    if (shift > 0)
        for (; i < n && uint32_t(phase) != 0; ++i, phase += step) MixFrame<Bits, Channels>(ring, phase, gain, acc + 2 * i);
    BlockSamples<Channels> s;
    for (; i + kBlock <= n; i += kBlock, phase += kBlock * step) {
        const uint32_t f = uint32_t(phase >> 32);
        switch (shift) {
            case 0: TakeFrames<Bits, Channels>(ring, f, kBlock, s); break;
            case 1: InterpolateBlock<Bits, Channels, 1>(ring, f, s); break;
            case 2: InterpolateBlock<Bits, Channels, 2>(ring, f, s); break;
            default: InterpolateAnyBlock<Bits, Channels>(ring, phase, step, s); break;
        }
        AddBlock<Channels>(s, gain, acc + 2 * i);
    }
    for (; i < n; ++i, phase += step) MixFrame<Bits, Channels>(ring, phase, gain, acc + 2 * i);
}

using SpanMixer = void (*)(const uint8_t*, uint64_t, uint64_t, int32_t, int32_t*, int);

SpanMixer SpanMixerFor(const PcmFormat& format) {
    const bool eight = format.BitsPerSample == 8, mono = format.Channels == 1;
    return eight ? (mono ? MixSpan<8, 1> : MixSpan<8, 2>) : (mono ? MixSpan<16, 1> : MixSpan<16, 2>);
}

// One output frame at the ring's last frame, which blends with frame 0 when the voice loops and
// with itself when it does not.
void MixLastFrame(const MixerVoice& v, int32_t gain, int32_t* acc) {
    const uint32_t f = uint32_t(v.phase >> 32), frac = uint32_t(v.phase);
    const uint32_t next = f + 1 < v.frames ? f + 1 : (v.looping ? 0 : f);
    const uint8_t* ring = v.ring.data();
    for (int c = 0; c < 2; ++c) {
        int32_t s, s1;
        if (v.format.BitsPerSample == 8) {
            s = v.format.Channels == 2 ? Sample<8, 2>(ring, f, c) : Sample<8, 1>(ring, f, c);
            s1 = v.format.Channels == 2 ? Sample<8, 2>(ring, next, c) : Sample<8, 1>(ring, next, c);
        } else {
            s = v.format.Channels == 2 ? Sample<16, 2>(ring, f, c) : Sample<16, 1>(ring, f, c);
            s1 = v.format.Channels == 2 ? Sample<16, 2>(ring, next, c) : Sample<16, 1>(ring, next, c);
        }
        acc[c] += Gained(Between(s, s1, frac), gain);
    }
}

}  // namespace

void Mixer::Mix(int16_t* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    accumulator_.assign(size_t(frames) * 2, 0);
    const bool focused = HasApplicationFocus();
    for (auto& vp : voices_) {
        MixerVoice& v = *vp;
        if (!v.playing || v.frames == 0) continue;
        // Without the focus a buffer of normal focus plays on unheard.
        const int32_t gain = focused || v.focus != BufferFocus::Normal ? v.gain : 0;
        const uint64_t end = uint64_t(v.frames) << 32, last = uint64_t(v.frames - 1) << 32;
        const SpanMixer span = SpanMixerFor(v.format);
        int i = 0;
        while (i < frames) {
            int n = 1;
            if (v.phase < last) {
                // Output frames until the ring's last frame is reached.
                n = int(std::min<uint64_t>((last - v.phase + v.step - 1) / v.step, uint64_t(frames - i)));
                if (gain != 0) span(v.ring.data(), v.phase, v.step, gain, &accumulator_[size_t(i) * 2], n);
                v.phase += uint64_t(n) * v.step;
            } else {
                if (gain != 0) MixLastFrame(v, gain, &accumulator_[size_t(i) * 2]);
                v.phase += v.step;
            }
            i += n;
            if ((v.phase >> 32) >= v.frames) {
                if (v.looping) {
                    // A ring shorter than one step (one frame at a high rate) wraps more than once.
                    v.phase -= end;
                    if (v.phase >= end) v.phase %= end;
                } else {
                    v.phase = 0;
                    v.playing = false;
                    break;
                }
            }
        }
    }
    for (size_t i = 0; i < accumulator_.size(); ++i)
        out[i] = int16_t(std::clamp(accumulator_[i], int32_t(-32768), int32_t(32767)));
}

// ---- systems

int32_t SoundSystem::CreateBuffer(const PcmFormat& format, uint32_t bytes, std::unique_ptr<SoundBuffer>& out,
                                  BufferFocus focus) {
    if (!mixer_) return DSERR_INVALIDCALL;
    return mixer_->CreateBuffer(format, bytes, out, focus);
}

namespace {
std::atomic<SoundBackend> g_backend{SoundBackend::SDL};
}

void SetSoundBackend(SoundBackend backend) { g_backend = backend; }
SoundBackend GetSoundBackend() { return g_backend; }

std::unique_ptr<SoundSystem> CreateSdlSoundSystem();

std::unique_ptr<SoundSystem> CreateSoundSystem() {
    if (g_backend == SoundBackend::Headless) return std::make_unique<HeadlessSoundSystem>(false);
    return CreateSdlSoundSystem();
}

std::vector<SoundDeviceInfo> HeadlessSoundSystem::EnumerateDevices() {
    std::vector<SoundDeviceInfo> list;
    if (!withDevice_) return list;
    SoundDeviceInfo primary;
    primary.Description = "Primary Sound Driver";
    primary.Primary = true;
    list.push_back(primary);
    SoundDeviceInfo second;
    second.Description = "Headless output";
    second.Module = "headless";
    second.Guid[0] = 1;
    list.push_back(second);
    return list;
}

int32_t HeadlessSoundSystem::CreateDevice(int deviceIndex) {
    if (createResult_ != DS_OK) return createResult_;
    if (!withDevice_) return DSERR_NODRIVER;
    mixer_ = std::make_shared<Mixer>(outputRate_);
    mixer_->SetLockFailure(failLocks_);
    openedDevice_ = deviceIndex;
    return DS_OK;
}

int32_t HeadlessSoundSystem::SetPrimaryFormat(const PcmFormat& format) {
    if (formatResult_ != DS_OK) return formatResult_;
    if (!mixer_) return DSERR_INVALIDCALL;
    primary_ = format;
    return DS_OK;
}

int32_t HeadlessSoundSystem::PlayPrimary() {
    if (!mixer_) return DSERR_INVALIDCALL;
    primaryPlaying_ = true;
    return DS_OK;
}

void HeadlessSoundSystem::ReleaseDevice() {
    mixer_.reset();
    openedDevice_ = -1;
    primaryPlaying_ = false;
}

void HeadlessSoundSystem::FailBufferLocks(bool fail) {
    failLocks_ = fail;
    if (mixer_) mixer_->SetLockFailure(fail);
}

std::vector<int16_t> HeadlessSoundSystem::Render(int frames) {
    std::vector<int16_t> out(size_t(std::max(frames, 0)) * 2, 0);
    if (mixer_) mixer_->Mix(out.data(), frames);
    return out;
}

}  // namespace Platform
