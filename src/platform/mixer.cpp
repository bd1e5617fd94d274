#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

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

inline int32_t SampleAt(const MixerVoice& v, uint32_t frame, int channel) {
    uint32_t ch = v.format.Channels == 2 ? uint32_t(channel) : 0;
    if (v.format.BitsPerSample == 8) return (int32_t(v.ring[size_t(frame) * v.bytesPerFrame + ch]) - 128) << 8;
    int16_t s;
    std::memcpy(&s, v.ring.data() + size_t(frame) * v.bytesPerFrame + 2 * ch, 2);
    return s;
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
        const int64_t gain = focused || v.focus != BufferFocus::Normal ? v.gain : 0;
        for (int i = 0; i < frames; ++i) {
            uint32_t f = uint32_t(v.phase >> 32);
            uint32_t frac = uint32_t(v.phase & 0xFFFFFFFFu);
            for (int c = 0; c < 2; ++c) {
                int32_t s = SampleAt(v, f, c);
                if (frac != 0) {
                    uint32_t next = f + 1 < v.frames ? f + 1 : (v.looping ? 0 : f);
                    int32_t s1 = SampleAt(v, next, c);
                    s += int32_t((int64_t(s1 - s) * frac) >> 32);
                }
                accumulator_[size_t(i) * 2 + c] += int32_t((int64_t(s) * gain) >> 15);
            }
            v.phase += v.step;
            if ((v.phase >> 32) >= v.frames) {
                if (v.looping) {
                    v.phase -= uint64_t(v.frames) << 32;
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
