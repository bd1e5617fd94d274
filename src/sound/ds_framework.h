// The sound framework: one output device, a fixed array of mixer tracks fed from audio streams,
// volume fades, queued requests on the streaming tracks and the update thread that refills them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/directx_errors.h"
#include "platform/exceptions.h"
#include "platform/sound_device.h"
#include "sound/audio_stream.h"

namespace Astreams {
class TAudioList;
}

namespace DSFrame {

using Astreams::TAudioList;
using Astreams::TAudioStream;

using DXWin::EDirectSoundError;

struct TSoundDevice {
    char Description[80] = {};
    char Module[80] = {};
    bool Primary = false;
    uint8_t Guid[16] = {};
};

// Open flags.
constexpr uint32_t dsNoBufferReuse = 0x02;
constexpr uint32_t dsUpdateThread = 0x04;
constexpr uint32_t dsPrimaryContinuous = 0x08;
constexpr uint32_t dsCooperativeNormal = 0x10;
constexpr uint32_t dsCooperativeExclusive = 0x20;
constexpr uint32_t dsGlobalFocus = 0x40;
constexpr uint32_t dsStickyFocus = 0x80;

// Track flags.
constexpr uint32_t tfUsed = 0x01;
constexpr uint32_t tfPlaying = 0x02;
constexpr uint32_t tfFading = 0x04;
constexpr uint32_t tfLoop = 0x10;
constexpr uint32_t tfHeld = 0x20;
constexpr uint32_t tfOwnsStream = 0x40;
constexpr uint32_t tfFadeIn = 0x80;

constexpr int32_t kFadeFloor = -3000;
constexpr uint32_t kFadeMilliseconds = 1500;

// End marker values.
constexpr int32_t kNoEndSeen = -1;
constexpr int32_t kEndHeard = -2;

struct TSoundTrack {
    TAudioStream* Stream = nullptr;
    uint32_t Flags = 0;
    int32_t BufferSize = 0;
    int32_t SampleRate = 0;
    int32_t BitsPerSample = 0;
    int32_t Channels = 0;
    int32_t BytesPerFrame = 0;
    std::unique_ptr<Platform::SoundBuffer> Buffer;
    int32_t Position = 0;
    Astreams::TAudioStreamState SavedState;
    int32_t WriteCursor = 0;
    int32_t EndMarker = kNoEndSeen;
    int32_t Attenuation = 0;
    int32_t Volume = 0;
    uint32_t FadeStart = 0;
    int32_t FadeFrom = 0;
    int32_t FadeTo = 0;
    bool RequestPending = false;
    TAudioList* RequestList = nullptr;
    uint32_t RequestID = 0;
    int32_t RequestStartFrame = 0;
    int32_t RequestVolume = 0;
    bool RequestFadeIn = false;
    bool RequestLoop = false;
    uint32_t CurrentAudioID = 0;
};

// Volume 0..100 to hundredths of a decibel: 100 -> 0, 50 -> -1000, 0 -> -4000.
int32_t VolumeToAttenuation(int32_t volume);

class TDSFramework {
public:
    // Enumerates the devices of the sound system (the default back end's when none is given).
    explicit TDSFramework(void* window, std::unique_ptr<Platform::SoundSystem> system = nullptr);
    ~TDSFramework();
    TDSFramework(const TDSFramework&) = delete;
    TDSFramework& operator=(const TDSFramework&) = delete;

    void Open(int device, uint32_t flags, int trackCount, int streamingTrackCount, int bufferMilliseconds,
              int sampleRate, int bitsPerSample, int channels);
    void Close();

    void Lock();
    void Unlock();

    bool IsTrackPlaying(int track) const;
    int32_t GetTrackPosition(int track) const;
    bool IsTrackPlayingLocked(int track);
    bool IsPlaying(int track) { return IsTrackPlayingLocked(track); }
    void FadeOutTrack(int track);
    void FadeOutTrackLocked(int track);
    void FadeOut(int track) { FadeOutTrackLocked(track); }
    void SetTrackVolume(int track, int32_t volume);
    void SetTrackVolumeLocked(int track, int32_t volume);
    void SetVolume(int track, int32_t volume);
    void StopTrack(int track);
    void StopTrackLocked(int track);
    void StopAllTracks();
    void StopAllTracksLocked();

    // One-shot or looping sound on a free effect track: the track index, or -1 when all are busy.
    int PlaySound(TAudioStream* stream, uint32_t flags, int32_t volume, bool positioned, bool raiseWhenFull);
    void PlayTrack(int track, TAudioList* list, uint32_t audioID, int32_t volume, int32_t startFrame, bool fadeIn,
                   bool loop);
    void PlayStream(int track, TAudioStream* stream, int32_t volume, int32_t startFrame, bool fadeIn, bool loop);
    void QueueTrack(int track, TAudioList* list, uint32_t audioID, int32_t volume, int32_t startFrame, bool fadeIn,
                    bool loop);
    // Forgets the track's queued request, so that a fade-out ends the track's sound for good.
    void DropRequest(int track);

    // One refill pass; the update thread runs it under the lock, tests may call it directly.
    void UpdateTracks();

    bool IsOpened() const { return Opened_; }
    uint32_t Flags() const { return Flags_; }
    int TrackCount() const { return TrackCount_; }
    int StreamingTrackCount() const { return StreamingTrackCount_; }
    int FirstEffectTrack() const { return StreamingTrackCount_; }
    int TracksInUse() const { return TracksInUse_; }
    int BufferMilliseconds() const { return BufferMilliseconds_; }
    const TSoundTrack& Track(int track) const { return Tracks_[size_t(track)]; }
    const std::vector<TSoundDevice>& Devices() const { return Devices_; }
    int PrimaryDevice() const { return PrimaryDevice_; }
    int DeviceInUse() const { return DeviceInUse_; }
    Platform::SoundSystem& System() { return *System_; }
    // The millisecond clock of fades (timeGetTime by default); tests drive it themselves.
    void SetClock(std::function<uint32_t()> clock) { Clock_ = std::move(clock); }

private:
    bool ValidTrack(int track) const { return track >= 0 && track < TrackCount_; }
    bool Locks() const { return (Flags_ & dsUpdateThread) != 0; }
    uint32_t Now() const;
    int FindFreeTrack(TAudioStream* stream);
    void StartTrack(int track, TAudioStream* stream, uint32_t flags, int32_t volume, bool positioned);
    void FillTrackBuffer(uint8_t* destination, int32_t count, int32_t ringOffset, TSoundTrack& track);
    void FreeTrack(int track, bool forced);
    void PauseOrStop(int track);
    void UpdateThread();

    bool Opened_ = false;
    void* Window_ = nullptr;
    std::vector<TSoundDevice> Devices_;
    int PrimaryDevice_ = -1;
    std::unique_ptr<Platform::SoundSystem> System_;
    uint32_t Flags_ = 0;
    int DeviceInUse_ = -1;
    int32_t SampleRate_ = 0;
    int32_t BitsPerSample_ = 0;
    int32_t Channels_ = 0;
    int32_t BytesPerFrame_ = 0;
    int32_t BufferMilliseconds_ = 0;
    int TrackCount_ = 0;
    int StreamingTrackCount_ = 0;
    int TracksInUse_ = 0;
    std::vector<TSoundTrack> Tracks_;
    std::recursive_mutex Lock_;
    std::thread Thread_;
    std::atomic<bool> StopFlag_{false};
    std::function<uint32_t()> Clock_;
};

// The global sound framework; null when the game runs without sound.
extern TDSFramework* DSFramework;

}  // namespace DSFrame
