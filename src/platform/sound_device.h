// Sound output: devices, the ring buffers that tracks write into, and the mixer that plays them.
// Two back ends: SDL2 audio (the default) and headless, on which tests render the mix themselves.
#pragma once

#include <cstdint>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display_results.h"

namespace Platform {

// Success, and the failures of the sound layer, with the values of the shared name table
// (platform/display_results.h), so that their names come out of it.
constexpr int32_t DS_OK = 0;
constexpr int32_t DSERR_ACCESSDENIED = int32_t(0x80070005u);
constexpr int32_t DSERR_ALLOCATED = int32_t(0x8878000Au);
constexpr int32_t DSERR_ALREADYINITIALIZED = int32_t(0x88784003u);
constexpr int32_t DSERR_BADFORMAT = int32_t(0x88780064u);
constexpr int32_t DSERR_BUFFERLOST = int32_t(0x88780096u);
constexpr int32_t DSERR_CONTROLUNAVAIL = int32_t(0x88784006u);
constexpr int32_t DSERR_GENERIC = int32_t(0x80004005u);
constexpr int32_t DSERR_INVALIDCALL = int32_t(0x88780032u);
constexpr int32_t DSERR_INVALIDPARAM = int32_t(0x80070057u);
constexpr int32_t DSERR_NOAGGREGATION = int32_t(0x80040110u);
constexpr int32_t DSERR_NODRIVER = int32_t(0x88780078u);
constexpr int32_t DSERR_NOINTERFACE = int32_t(0x80004002u);
constexpr int32_t DSERR_OTHERAPPHASPRIO = int32_t(0x8878400Du);
constexpr int32_t DSERR_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr int32_t DSERR_PRIOLEVELNEEDED = int32_t(0x8878400Fu);
constexpr int32_t DSERR_UNINITIALIZED = int32_t(0x88784010u);
constexpr int32_t DSERR_UNSUPPORTED = int32_t(0x80004001u);

struct PcmFormat {
    uint32_t SampleRate = 44100;
    uint32_t BitsPerSample = 16;
    uint32_t Channels = 2;
    uint32_t BytesPerFrame() const { return Channels * (BitsPerSample / 8); }
};

struct SoundDeviceInfo {
    std::string Description;
    std::string Module;
    bool Primary = false;
    uint8_t Guid[16] = {};
};

class Mixer;
struct MixerVoice;

// When a buffer is heard. Normal: only while the game's window has the focus (muted meanwhile,
// its play cursor running on). Global: always. Sticky: always as well, since we cannot tell
// whether the application that took the focus plays sound itself.
enum class BufferFocus { Normal, Global, Sticky };

// Whether the game's window has the focus, as the mixer hears it. The back ends set it from the
// window's focus events; true until the first of them. Any thread may read it.
void SetApplicationFocus(bool focused);
bool HasApplicationFocus();

// A ring of sample frames that plays at its own rate, width and channel count, mixed into the
// output with a volume in hundredths of a decibel. The play cursor stays on whole frames.
class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const PcmFormat& Format() const;
    uint32_t Size() const;

    int32_t SetVolume(int32_t hundredthsOfDb);
    int32_t GetVolume() const;
    // Byte offset of the next frame to be played (rounded down to a frame).
    int32_t SetCurrentPosition(uint32_t byteOffset);
    int32_t GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) const;
    // Gives the ring piece [offset, offset + bytes) as one or two pointers (the second from 0).
    // Only the part already played may be written while the buffer plays. The pointers lead to
    // a copy of the piece: Unlock, with the sizes written, puts it into the ring, so the mixer
    // never reads memory that is being written.
    int32_t Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2);
    int32_t Unlock(void* part1, uint32_t size1, void* part2, uint32_t size2);
    int32_t Play(bool looping);
    int32_t Stop();
    bool IsPlaying() const;

private:
    friend class Mixer;
    SoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<MixerVoice> voice);
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<MixerVoice> voice_;
};

// Mixes every playing buffer into 16-bit stereo at the output rate, resampling linearly.
class Mixer : public std::enable_shared_from_this<Mixer> {
public:
    explicit Mixer(uint32_t outputRate = 44100);
    uint32_t OutputRate() const { return outputRate_; }

    int32_t CreateBuffer(const PcmFormat& format, uint32_t bytes, std::unique_ptr<SoundBuffer>& out,
                         BufferFocus focus = BufferFocus::Normal);
    // Renders frames of interleaved stereo output and moves the play cursors.
    void Mix(int16_t* out, int frames);
    // Test hook: makes the next buffer locks fail (a lost buffer).
    void SetLockFailure(bool fail) { failLocks_ = fail; }
    int BufferCount() const;

private:
    friend class SoundBuffer;
    void Remove(MixerVoice* voice);

    uint32_t outputRate_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<MixerVoice>> voices_;
    std::vector<int32_t> accumulator_;
    std::atomic<bool> failLocks_{false};
};

// One output device as the sound framework drives it: enumerate, create (open) one device,
// set the primary format and start continuous play, create ring buffers, release.
class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    virtual std::vector<SoundDeviceInfo> EnumerateDevices() = 0;
    // Opens the device with that index of the enumeration.
    virtual int32_t CreateDevice(int deviceIndex) = 0;
    virtual int32_t SetPrimaryFormat(const PcmFormat& format) = 0;
    virtual int32_t PlayPrimary() = 0;
    virtual void ReleaseDevice() = 0;
    int32_t CreateBuffer(const PcmFormat& format, uint32_t bytes, std::unique_ptr<SoundBuffer>& out,
                         BufferFocus focus = BufferFocus::Normal);
    bool HasDevice() const { return mixer_ != nullptr; }

protected:
    std::shared_ptr<Mixer> mixer_;
};

enum class SoundBackend { SDL, Headless };
// The back end that CreateSoundSystem uses; SDL unless a test or the headless shell says otherwise.
void SetSoundBackend(SoundBackend backend);
SoundBackend GetSoundBackend();
std::unique_ptr<SoundSystem> CreateSoundSystem();

// Headless output: no thread and no device unless asked for one; the caller renders the mix.
class HeadlessSoundSystem : public SoundSystem {
public:
    explicit HeadlessSoundSystem(bool withDevice = false, uint32_t outputRate = 44100)
        : withDevice_(withDevice), outputRate_(outputRate) {}
    std::vector<SoundDeviceInfo> EnumerateDevices() override;
    int32_t CreateDevice(int deviceIndex) override;
    int32_t SetPrimaryFormat(const PcmFormat& format) override;
    int32_t PlayPrimary() override;
    void ReleaseDevice() override;

    // Failure injection for the framework's error paths.
    void FailCreate(int32_t code) { createResult_ = code; }
    void FailSetFormat(int32_t code) { formatResult_ = code; }
    void FailBufferLocks(bool fail);

    // Renders frames of stereo output (nothing without an open device).
    std::vector<int16_t> Render(int frames);
    Mixer* GetMixer() { return mixer_.get(); }
    int OpenedDevice() const { return openedDevice_; }
    const PcmFormat& PrimaryFormat() const { return primary_; }
    bool PrimaryPlaying() const { return primaryPlaying_; }

private:
    bool withDevice_;
    uint32_t outputRate_;
    int32_t createResult_ = DS_OK;
    int32_t formatResult_ = DS_OK;
    bool failLocks_ = false;
    int openedDevice_ = -1;
    PcmFormat primary_;
    bool primaryPlaying_ = false;
};

}  // namespace Platform
