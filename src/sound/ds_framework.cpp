/*
 * Plays audio streams on a fixed array of tracks, each with a device buffer used as a ring: the
 * first StreamingTrackCount_ tracks can take queued requests, the rest serve PlaySound. StartTrack
 * fills the whole ring and starts it; after that UpdateTracks moves the fades on, refills what the
 * play cursor has left behind, frees sounds that have ended and finally starts queued requests on
 * tracks that have gone quiet. With dsUpdateThread a thread makes these passes under a recursive
 * lock; without it the caller must run UpdateTracks, and Lock does nothing. Open has to come
 * before any sound, and Close joins the thread before it frees the tracks.
 */
#include "sound/ds_framework.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sound/audio_list.h"

namespace DSFrame {

using Astreams::MillisecondsToFrames;

TDSFramework* DSFramework = nullptr;

// Squares the distance from full volume, so steps near 100 change little and steps near 0 change
// much. Volume 90 gives 6.3246 squared, so -40; volume 10 gives -3239, which is already below
// kFadeFloor.
int32_t VolumeToAttenuation(int32_t volume) {
    volume = std::clamp(volume, 0, 100);
    double x = double(100 - volume) * 0.63246;
    return int32_t(-(x * x));
}

// ---- construction

TDSFramework::TDSFramework(void* window, std::unique_ptr<Platform::SoundSystem> system)
    : Window_(window), System_(std::move(system)) {
    if (!System_) System_ = Platform::CreateSoundSystem();
    for (const auto& d : System_->EnumerateDevices()) {
        TSoundDevice record;
        // Longer names are cut to 79 characters and stay terminated.
        std::snprintf(record.Description, sizeof record.Description, "%s", d.Description.c_str());
        std::snprintf(record.Module, sizeof record.Module, "%s", d.Module.c_str());
        record.Primary = d.Primary;
        std::memcpy(record.Guid, d.Guid, sizeof record.Guid);
        // The enumeration order is kept, because Open passes an index into this list on to
        // CreateDevice.
        Devices_.push_back(record);
    }
    if (Devices_.empty()) throw EDirectSoundError::CreatePlain("No sound devices were found during enumeration.");
    for (size_t i = 0; i < Devices_.size(); ++i)
        if (Devices_[i].Primary) {
            PrimaryDevice_ = int(i);
            break;
        }
    if (PrimaryDevice_ < 0) throw EDirectSoundError::CreatePlain("Primary device not found.");
}

TDSFramework::~TDSFramework() {
    // Stop under the lock first, so that the update thread is never inside a refill while the
    // streams it reads are deleted; Close then ends the thread before it frees anything else.
    try {
        StopAllTracksLocked();
    } catch (...) {
    }
    Close();
}

uint32_t TDSFramework::Now() const {
    if (Clock_) return Clock_();
    using namespace std::chrono;
    // The cast makes the clock wrap after about 49.7 days, so times may only be compared by
    // unsigned difference, as the fades do.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TDSFramework::Open(int device, uint32_t flags, int trackCount, int streamingTrackCount, int bufferMilliseconds,
                        int sampleRate, int bitsPerSample, int channels) {
    // A framework that is already open is shut down first, which also ends the old thread before
    // the fields it reads change.
    Close();
    Flags_ = flags;
    // The minimum of 50 ms keeps the thread's period, a tenth of this, at 5 ms or more.
    BufferMilliseconds_ = std::max(bufferMilliseconds, 50);
    // Any index outside the list, such as -1, selects the primary device.
    DeviceInUse_ = (device < 0 || device >= int(Devices_.size())) ? PrimaryDevice_ : device;
    SampleRate_ = sampleRate;
    BitsPerSample_ = bitsPerSample;
    Channels_ = channels;
    BytesPerFrame_ = channels * (bitsPerSample / 8);
    try {
        int32_t r = System_->CreateDevice(DeviceInUse_);
        if (r != Platform::DS_OK) throw EDirectSoundError("Error creating DirectSound (%s).", r);
        // The cooperative level and the primary buffer have no counterpart on our device.
        if (!(flags & dsCooperativeNormal)) {
            Platform::PcmFormat f{uint32_t(sampleRate), uint32_t(bitsPerSample), uint32_t(channels)};
            r = System_->SetPrimaryFormat(f);
            if (r != Platform::DS_OK) throw EDirectSoundError("Error setting format of primary buffer (%s).", r);
        }
        if (flags & dsPrimaryContinuous) {
            r = System_->PlayPrimary();
            if (r != Platform::DS_OK)
                throw EDirectSoundError("Error setting primary buffer to continuous play mode (%s).", r);
        }
        trackCount = std::max(trackCount, 0);
        Tracks_ = std::vector<TSoundTrack>(size_t(trackCount));
        TrackCount_ = trackCount;
        StreamingTrackCount_ = std::clamp(streamingTrackCount, 0, trackCount);
        TracksInUse_ = 0;
        if (flags & dsUpdateThread) {
            // Close has just set this flag, so it must be cleared before the thread starts or the
            // thread would end at once.
            StopFlag_ = false;
            try {
                // Started last, once the tracks and their counts are final, because the thread
                // begins to use them without further notice.
                Thread_ = std::thread(&TDSFramework::UpdateThread, this);
            } catch (const std::system_error&) {
                throw Platform::Exception("Error creating update thread.");
            }
        }
    } catch (...) {
        // No thread is running here, since its creation is the last step that can fail, so the
        // tracks can go without the lock. Clearing Flags_ also turns locking off again.
        Tracks_.clear();
        TrackCount_ = StreamingTrackCount_ = 0;
        System_->ReleaseDevice();
        Flags_ = 0;
        throw;
    }
    Opened_ = true;
}

// Can be called repeatedly and on a framework that was never opened. It must not be called with
// the lock held: the update thread could be waiting for that lock, and the join would never
// return.
void TDSFramework::Close() {
    StopFlag_ = true;
    if (Thread_.joinable()) Thread_.join();
    for (int i = 0; i < TrackCount_; ++i) {
        // Forced, so that held tracks give up their streams too.
        FreeTrack(i, true);
        Tracks_[size_t(i)].Buffer.reset();
    }
    Tracks_.clear();
    TrackCount_ = StreamingTrackCount_ = TracksInUse_ = 0;
    System_->ReleaseDevice();
    Flags_ = 0;
    Opened_ = false;
}

// ---- locking

void TDSFramework::Lock() {
    // Lock and Unlock each test dsUpdateThread afresh, so Open and Close, which change the flags,
    // must not run between a Lock and its Unlock.
    if (Locks()) Lock_.lock();
}

void TDSFramework::Unlock() {
    if (Locks()) Lock_.unlock();
}

namespace {

// Holds the framework's lock for a scope and releases it when an exception leaves that scope.
// Guards may nest on one thread because the mutex is recursive: UpdateThread holds one while
// UpdateTracks calls PlayTrack, which takes another.
class Guard {
public:
    Guard(TDSFramework& f) : f_(f) { f_.Lock(); }
    ~Guard() { f_.Unlock(); }

private:
    TDSFramework& f_;
};

}  // namespace

// ---- queries and simple operations

bool TDSFramework::IsTrackPlaying(int track) const {
    if (!ValidTrack(track)) return false;
    uint32_t f = Tracks_[size_t(track)].Flags;
    return (f & tfUsed) && (f & tfPlaying);
}

int32_t TDSFramework::GetTrackPosition(int track) const {
    // This is the frame up to which the stream has been read, so it runs ahead of what is heard by
    // as much as the ring still holds.
    return ValidTrack(track) ? Tracks_[size_t(track)].Position : 0;
}

// The variants ending in Locked only add the lock. Their plain counterparts take none, so while
// the update thread runs they need a caller that already holds it.
bool TDSFramework::IsTrackPlayingLocked(int track) {
    Guard g(*this);
    return IsTrackPlaying(track);
}

void TDSFramework::FadeOutTrack(int track) {
    if (!IsTrackPlaying(track)) return;
    TSoundTrack& t = Tracks_[size_t(track)];
    // A fade-out under way keeps its start time; restarting it on repeated calls would put off its
    // end.
    if ((t.Flags & tfFading) && t.FadeTo == kFadeFloor) return;
    t.Flags |= tfFading;
    t.FadeStart = Now();
    // Starts from the present level, so a fade-in that is cut short turns round without a jump.
    t.FadeFrom = t.Attenuation;
    t.FadeTo = kFadeFloor;
}

void TDSFramework::FadeOutTrackLocked(int track) {
    Guard g(*this);
    FadeOutTrack(track);
}

void TDSFramework::SetTrackVolume(int track, int32_t volume) {
    if (!ValidTrack(track)) return;
    TSoundTrack& t = Tracks_[size_t(track)];
    // An unchanged volume returns here and leaves a running fade alone; a new one cancels the fade
    // and takes effect at once.
    if (!(t.Flags & tfUsed) || t.Volume == volume) return;
    t.Flags &= ~tfFading;
    t.Volume = volume;
    t.Attenuation = VolumeToAttenuation(volume);
    if (t.Buffer) t.Buffer->SetVolume(t.Attenuation);
}

void TDSFramework::SetTrackVolumeLocked(int track, int32_t volume) {
    Guard g(*this);
    SetTrackVolume(track, volume);
}

void TDSFramework::SetVolume(int track, int32_t volume) {
    Guard g(*this);
    if (!ValidTrack(track)) return;
    TSoundTrack& t = Tracks_[size_t(track)];
    // While a request waits, the volume is meant for the sound to come. Applying it to the current
    // sound would cancel the fade-out that makes room for the request.
    if (t.RequestPending)
        t.RequestVolume = volume;
    else
        SetTrackVolume(track, volume);
}

// Frees the track even if it is held, and drops its queued request, so nothing starts on it
// afterwards.
void TDSFramework::StopTrack(int track) {
    if (!ValidTrack(track)) return;
    FreeTrack(track, true);
    Tracks_[size_t(track)].RequestPending = false;
}

void TDSFramework::StopTrackLocked(int track) {
    Guard g(*this);
    StopTrack(track);
}

void TDSFramework::StopAllTracks() {
    // Requests go first and on idle streaming tracks as well, or the next pass would start them.
    // Tracks that are used but not playing, such as paused ones, keep their streams.
    for (int i = 0; i < StreamingTrackCount_; ++i) Tracks_[size_t(i)].RequestPending = false;
    for (int i = 0; i < TrackCount_; ++i)
        if (IsTrackPlaying(i)) StopTrack(i);
}

void TDSFramework::StopAllTracksLocked() {
    Guard g(*this);
    StopAllTracks();
}

// Stops the sound and gives the track back; the index must be valid. Unless forced, a held track
// is only stopped and keeps its slot and stream until StopTrack. An unused track returns at once,
// so a second call cannot lower TracksInUse_ twice.
void TDSFramework::FreeTrack(int track, bool forced) {
    TSoundTrack& t = Tracks_[size_t(track)];
    if (!(t.Flags & tfUsed)) return;
    if (t.Flags & tfPlaying) {
        if (t.Buffer) t.Buffer->Stop();
        t.Flags &= ~tfPlaying;
    }
    if (!forced && (t.Flags & tfHeld)) return;
    t.Flags &= ~tfUsed;
    // A borrowed stream is merely forgotten; it belongs to whoever passed it in.
    if (t.Flags & tfOwnsStream) delete t.Stream;
    t.Stream = nullptr;
    if (Flags_ & dsNoBufferReuse) t.Buffer.reset();
    --TracksInUse_;
}

void TDSFramework::PauseOrStop(int track) {
    TSoundTrack& t = Tracks_[size_t(track)];
    t.Flags &= ~tfFading;
    if (track < StreamingTrackCount_) {
        // A streaming track only pauses: it keeps its stream until the next start or stop.
        if (t.Buffer) t.Buffer->Stop();
        // The track stays tfUsed and counted in TracksInUse_. Going through StopTrack instead
        // would clear RequestPending, and the queued sound that the fade made way for would never
        // start.
        t.Flags &= ~tfPlaying;
    } else {
        StopTrack(track);
    }
}

// ---- starting

int TDSFramework::FindFreeTrack(TAudioStream* stream) {
    const auto& f = stream->Format();
    if (!(Flags_ & dsNoBufferReuse)) {
        // An idle track whose buffer already has the stream's format is preferred, as StartTrack
        // can then skip creating one. The second loop takes any idle track.
        for (int i = StreamingTrackCount_; i < TrackCount_; ++i) {
            const TSoundTrack& t = Tracks_[size_t(i)];
            if (!(t.Flags & tfUsed) && t.Buffer && t.SampleRate == int32_t(f.SampleRate) &&
                t.BitsPerSample == int32_t(f.BitsPerSample) && t.Channels == int32_t(f.Channels))
                return i;
        }
    }
    for (int i = StreamingTrackCount_; i < TrackCount_; ++i)
        if (!(Tracks_[size_t(i)].Flags & tfUsed)) return i;
    return -1;
}

// The track takes over the stream only if flags contain tfOwnsStream and the start succeeds. On -1
// or an exception the stream remains the caller's.
int TDSFramework::PlaySound(TAudioStream* stream, uint32_t flags, int32_t volume, bool positioned,
                            bool raiseWhenFull) {
    Guard g(*this);
    if (!stream || !Opened_) return -1;
    int track = FindFreeTrack(stream);
    if (track < 0) {
        if (raiseWhenFull) throw Platform::Exception("All tracks are used.");
        return -1;
    }
    StartTrack(track, stream, flags, volume, positioned);
    return track;
}

void TDSFramework::StartTrack(int track, TAudioStream* stream, uint32_t flags, int32_t volume, bool positioned) {
    // This deletes a stream the track owned, so the new stream must not be that same object.
    StopTrack(track);
    TSoundTrack& t = Tracks_[size_t(track)];
    const auto& f = stream->Format();
    bool newBuffer = false;
    try {
        if ((Flags_ & dsNoBufferReuse) || !t.Buffer || t.SampleRate != int32_t(f.SampleRate) ||
            t.BitsPerSample != int32_t(f.BitsPerSample) || t.Channels != int32_t(f.Channels)) {
            t.SampleRate = int32_t(f.SampleRate);
            t.BitsPerSample = int32_t(f.BitsPerSample);
            t.Channels = int32_t(f.Channels);
            t.BytesPerFrame = stream->BytesPerFrame();
            t.Buffer.reset();
            // At least two frames, so that the play cursor can move away from the write cursor.
            int32_t frames = std::max(MillisecondsToFrames(BufferMilliseconds_, t.SampleRate), 2);
            // In bytes: 8820 frames of 4 bytes make a ring of 35280.
            t.BufferSize = frames * t.BytesPerFrame;
            Platform::PcmFormat pf{f.SampleRate, f.BitsPerSample, f.Channels};
            const Platform::BufferFocus focus = (Flags_ & dsStickyFocus)   ? Platform::BufferFocus::Sticky
                                                : (Flags_ & dsGlobalFocus) ? Platform::BufferFocus::Global
                                                                           : Platform::BufferFocus::Normal;
            int32_t r = System_->CreateBuffer(pf, uint32_t(t.BufferSize), t.Buffer, focus);
            if (r != Platform::DS_OK) throw EDirectSoundError("Error creating secondary buffer (%s).", r);
            newBuffer = true;
        }
        t.RequestPending = false;
        t.Stream = stream;
        // These three flags are not taken from the caller: fading is set below for a fade-in, used
        // and playing only after everything has succeeded.
        t.Flags = flags & ~(tfUsed | tfPlaying | tfFading);
        t.Position = stream->Position();
        // The fill below covers the whole ring, so the next byte to replace is again at 0. Write
        // cursor equal to play cursor therefore means a full ring.
        t.WriteCursor = 0;
        t.EndMarker = kNoEndSeen;
        t.Volume = volume;
        t.Attenuation = VolumeToAttenuation(volume);
        if (flags & tfFadeIn) {
            t.Flags |= tfFading;
            t.FadeStart = Now();
            t.FadeFrom = kFadeFloor;
            t.FadeTo = t.Attenuation;
            t.Attenuation = kFadeFloor;
        }
        // Set before Play, so that a fade-in does not begin with a moment at full level.
        t.Buffer->SetVolume(t.Attenuation);
        if (!positioned) stream->Seek(0);
        t.Buffer->SetCurrentPosition(0);
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        if (t.Buffer->Lock(0, uint32_t(t.BufferSize), &p1, &n1, &p2, &n2) == Platform::DS_OK) {
            // A lock of the whole ring from offset 0 does not wrap, so the first part is all there
            // is to fill.
            FillTrackBuffer(static_cast<uint8_t*>(p1), int32_t(n1), 0, t);
            t.Buffer->Unlock(p1, n1, p2, n2);
        }
        t.Position = stream->Position();
        // Several tracks may share a borrowed stream, so each keeps its own reading state and puts
        // it back before the next refill.
        if (!(t.Flags & tfOwnsStream)) stream->SaveState(t.SavedState);
        t.Buffer->Play(true);
    } catch (...) {
        // With buffer reuse on, the new buffer stays for the next start in this format.
        if (newBuffer && (Flags_ & dsNoBufferReuse)) t.Buffer.reset();
        t.Stream = nullptr;
        t.Flags = 0;
        throw;
    }
    // Flags and counter change together and last, so a failed start leaves the track unused and
    // TracksInUse_ correct.
    t.Flags |= tfUsed | tfPlaying;
    ++TracksInUse_;
}

// Starts a sound from the list at once, replacing the current sound and any request. ID 0 or a
// null list just stops the track. Failures to find or start the sound are swallowed, unlike in
// PlayStream, which passes them on.
void TDSFramework::PlayTrack(int track, TAudioList* list, uint32_t audioID, int32_t volume, int32_t startFrame,
                             bool fadeIn, bool loop) {
    Guard g(*this);
    if (!ValidTrack(track)) return;
    TSoundTrack& t = Tracks_[size_t(track)];
    t.RequestPending = false;
    t.CurrentAudioID = audioID;
    StopTrack(track);
    if (audioID == 0 || !list) return;
    TAudioStream* stream = nullptr;
    // Streams from a list that does not preload are deleted by the track when it is freed; those
    // of a preloading list are only borrowed.
    bool owns = !list->Preload();
    try {
        stream = list->FindStream(audioID);
        if (!stream) return;
        stream->Seek(startFrame);
        uint32_t flags = (owns ? tfOwnsStream : 0) | (loop ? tfLoop : 0) | (fadeIn ? tfFadeIn : 0);
        StartTrack(track, stream, flags, volume, true);
    } catch (...) {
        // The track stays stopped; a stream it would have owned goes with the failure.
        if (owns) delete stream;
    }
}

// The stream is borrowed: tfOwnsStream is never passed, so it must outlive its use on this track.
void TDSFramework::PlayStream(int track, TAudioStream* stream, int32_t volume, int32_t startFrame, bool fadeIn,
                              bool loop) {
    Guard g(*this);
    if (!ValidTrack(track)) return;
    TSoundTrack& t = Tracks_[size_t(track)];
    t.RequestPending = false;
    t.CurrentAudioID = 0;
    StopTrack(track);
    if (!stream) return;
    stream->Seek(startFrame);
    StartTrack(track, stream, (loop ? tfLoop : 0) | (fadeIn ? tfFadeIn : 0), volume, true);
}

// Stores the request and fades out the current sound; UpdateTracks starts the request once the
// track no longer plays. On an idle track that is the next pass. A later request for another ID
// replaces this one, and ID 0 ends in silence. Only streaming tracks have their requests served.
void TDSFramework::QueueTrack(int track, TAudioList* list, uint32_t audioID, int32_t volume, int32_t startFrame,
                              bool fadeIn, bool loop) {
    Guard g(*this);
    if (!ValidTrack(track)) return;
    TSoundTrack& t = Tracks_[size_t(track)];
    if (IsTrackPlaying(track) && t.CurrentAudioID == audioID) {
        // The same sound goes on, unless it is only fading out towards its end: then it is asked
        // for again and must start once the fade is over.
        bool fadingAway = !t.RequestPending && (t.Flags & tfFading) && t.FadeTo == kFadeFloor;
        if (!fadingAway) return;
    }
    t.RequestPending = true;
    t.RequestList = list;
    t.RequestID = audioID;
    t.RequestVolume = volume;
    t.RequestStartFrame = startFrame;
    t.RequestFadeIn = fadeIn;
    t.RequestLoop = loop;
    // Already names the sound to come, so asking for it again during the fade returns early above
    // instead of queueing it anew.
    t.CurrentAudioID = audioID;
    FadeOutTrack(track);
}

void TDSFramework::DropRequest(int track) {
    if (ValidTrack(track)) Tracks_[size_t(track)].RequestPending = false;
}

// ---- refilling

void TDSFramework::FillTrackBuffer(uint8_t* destination, int32_t count, int32_t ringOffset, TSoundTrack& track) {
    TAudioStream& s = *track.Stream;
    const int32_t bpf = track.BytesPerFrame;
    int32_t obtained = 0;
    if (track.Flags & tfLoop) {
        // Every pass must make progress: when a stream gives nothing twice in a row, the second
        // time from its first frame (an empty stream, or an MP3 too short to outlast its seek),
        // nothing will ever come, and the track ends like a sound that is over.
        int emptyReads = 0;
        while (obtained < count && emptyReads < 2) {
            if (s.Position() >= s.Length()) s.Seek(0);
            // Never asks past the end. With 1000 bytes wanted, 4 bytes per frame and 100 frames
            // left, this pass reads 400 bytes; the next rewinds and asks for the other 600. The
            // 64-bit product keeps long streams from overflowing.
            int64_t want = std::min<int64_t>(count - obtained, int64_t(s.Length() - s.Position()) * bpf);
            int32_t frames = int32_t(want / bpf);
            int32_t got = frames > 0 ? s.Read(destination + obtained, frames) * bpf : 0;
            obtained += got;
            // A short read counts as the end even if Length promises more frames.
            if (frames == 0 || got < frames * bpf) s.Seek(0);
            emptyReads = got == 0 ? emptyReads + 1 : 0;
        }
    } else if (s.Position() < s.Length()) {
        int64_t want = std::min<int64_t>(count, int64_t(s.Length() - s.Position()) * bpf);
        obtained = s.Read(destination, int32_t(want / bpf)) * bpf;
    }
    if (obtained >= count) return;
    // Silence is the midpoint 0x80 in unsigned 8-bit samples and zero in signed 16-bit ones.
    std::memset(destination + obtained, track.BitsPerSample == 8 ? 0x80 : 0, size_t(count - obtained));
    if (track.EndMarker == kNoEndSeen) {
        // The first shortfall marks where in the ring the sound ends. The track cannot be freed
        // yet, as the data before that point is still to be played.
        track.EndMarker = ringOffset + obtained;
    } else if (track.EndMarker >= 0) {
        // Only played bytes are refilled, so silence written across the marker proves that the end
        // was heard. In a ring of 1000 with marker 300, refilling 0 to 200 misses it and 200 to
        // 400 crosses it. Marker 0 is tested as the ring's end, because the range excludes its
        // lower bound.
        int32_t marker = track.EndMarker == 0 ? track.BufferSize : track.EndMarker;
        if (ringOffset + obtained < marker && marker <= ringOffset + count) track.EndMarker = kEndHeard;
    }
}

void TDSFramework::UpdateTracks() {
    for (int i = 0; i < TrackCount_; ++i) {
        if (!IsTrackPlaying(i)) continue;
        TSoundTrack& t = Tracks_[size_t(i)];
        uint32_t now = Now();
        if (t.Flags & tfFading) {
            // A sound already at or below the floor stops at once; fading it to the floor could
            // make it louder.
            if (t.FadeTo == kFadeFloor && t.Attenuation <= kFadeFloor) {
                PauseOrStop(i);
                continue;
            }
            // Elapsed time in unsigned arithmetic, so that the fade also ends across a clock wrap.
            uint32_t elapsed = std::min(now - t.FadeStart, kFadeMilliseconds);
            // Linear in attenuation: from -1000 to -3000, after 750 of 1500 ms, the level is
            // -2000.
            int64_t a = t.FadeFrom + int64_t(t.FadeTo - t.FadeFrom) * int64_t(elapsed) / int64_t(kFadeMilliseconds);
            a = std::clamp<int64_t>(a, std::min(t.FadeFrom, t.FadeTo), std::max(t.FadeFrom, t.FadeTo));
            a = std::clamp<int64_t>(a, kFadeFloor, 0);
            t.Attenuation = int32_t(a);
            t.Buffer->SetVolume(t.Attenuation);
            if (elapsed >= kFadeMilliseconds) {
                t.Flags &= ~tfFading;
                if (t.FadeTo == kFadeFloor) {
                    PauseOrStop(i);
                    // The track no longer plays and may have lost its stream, so the refill below
                    // must be skipped.
                    continue;
                }
            }
        }
        uint32_t play = 0;
        t.Buffer->GetCurrentPosition(&play, nullptr);
        // Equal cursors mean nothing was played since the last pass. A full lap would look the
        // same, so passes must come less than one buffer length apart.
        if (int32_t(play) == t.WriteCursor) continue;
        int32_t free = int32_t(play) - t.WriteCursor;
        // With a ring of 1000, write cursor 800 and play cursor 100, -700 becomes 300: 200 bytes
        // up to the end and 100 from the start.
        if (free < 0) free += t.BufferSize;
        bool owns = t.Flags & tfOwnsStream;
        if (!owns) t.Stream->RestoreState(t.SavedState);
        bool failed = false;
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        if (t.Buffer->Lock(uint32_t(t.WriteCursor), uint32_t(free), &p1, &n1, &p2, &n2) == Platform::DS_OK) {
            try {
                FillTrackBuffer(static_cast<uint8_t*>(p1), int32_t(n1), t.WriteCursor, t);
                if (p2 && n2) FillTrackBuffer(static_cast<uint8_t*>(p2), int32_t(n2), 0, t);
            } catch (...) {
                // Only noted here, because the buffer must still be unlocked before the track is
                // freed.
                failed = true;
            }
            t.WriteCursor = (t.WriteCursor + free) % t.BufferSize;
            t.Buffer->Unlock(p1, n1, p2, n2);
        }
        t.Position = t.Stream->Position();
        if (!owns) t.Stream->SaveState(t.SavedState);
        // Not forced, so a held track falls silent but keeps its slot.
        if (t.EndMarker == kEndHeard || failed) FreeTrack(i, false);
    }
    // Runs after the refills, so a track whose fade ended in this pass gets its queued sound
    // without waiting for another.
    for (int i = 0; i < StreamingTrackCount_; ++i) {
        TSoundTrack& t = Tracks_[size_t(i)];
        if (!t.RequestPending || IsTrackPlaying(i)) continue;
        TAudioList* list = t.RequestList;
        uint32_t id = t.RequestID;
        int32_t volume = t.RequestVolume, start = t.RequestStartFrame;
        bool fadeIn = t.RequestFadeIn, loop = t.RequestLoop;
        try {
            PlayTrack(i, list, id, volume, start, fadeIn, loop);
        } catch (...) {
        }
        // Cleared whatever the outcome, so a request that cannot be started is not tried again on
        // every pass.
        t.RequestPending = false;
    }
}

void TDSFramework::UpdateThread() {
    const auto period = std::chrono::milliseconds(BufferMilliseconds_ / 10);
    while (!StopFlag_) {
        std::this_thread::sleep_for(period);
        // Checked again after the sleep, so that Close need not wait for one more pass.
        if (StopFlag_) break;
        // Taken after the sleep and released at the end of each round, which leaves other threads
        // most of the period to get the lock.
        Guard g(*this);
        try {
            UpdateTracks();
        } catch (...) {
            // A pass that fails is retried at the next period; the thread must go on.
        }
    }
}

}  // namespace DSFrame
