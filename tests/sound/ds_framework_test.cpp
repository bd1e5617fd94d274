/*
 * Runs the sound framework on a headless sound system, whose rendered output the tests compare
 * sample by sample. The fixture supplies the clock and, in most tests, does by hand what the
 * update thread would do: Step renders some frames, which moves the play cursors, and then lets
 * the framework refill the ring buffers, end tracks, move fades and start queued requests. Tracks
 * 0 to 2 are used for streamed music and the like, tracks from 3 on are handed out by PlaySound.
 * RampStream and MakeList give sounds whose samples name their own frame, so that a lost, repeated
 * or misplaced frame shows as a wrong number.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "sound/audio_list.h"
#include "sound/ax_stream.h"
#include "sound/ds_framework.h"
#include "platform/headless_backend.h"
#include "platform/input.h"
#include "sound_test_util.h"

using namespace DSFrame;
using Astreams::TAudioFormat;
using Platform::HeadlessSoundSystem;

namespace {

// Frames whose samples tell where they come from: left = frame + 1, right = -(frame + 1).
class RampStream : public Astreams::TAudioStream {
public:
    explicit RampStream(int32_t length, uint32_t rate = 44100) {
        SetFormat(TAudioFormat{rate, 16, 2});
        Length_ = length;
    }
    void Open(Astreams::TStream* s, uint32_t, const TAudioFormat&) override { delete s; }
    void Seek(int32_t frame) override { Position_ = frame; }
    // Values repeat after 30000 frames so that they fit 16 bits: frame 29999 gives 30000 and frame
    // 30000 gives 1 again. With shortReads set the position stays put and 0 comes back, although
    // the length still promises data.
    int32_t Read(void* buffer, int32_t frames) override {
        if (throwOnRead) throw Platform::Exception("broken");
        int32_t n = std::min(frames, shortReads ? 0 : Length_ - Position_);
        auto* out = static_cast<int16_t*>(buffer);
        for (int32_t i = 0; i < n; ++i) {
            out[2 * i] = int16_t((Position_ + i) % 30000 + 1);
            out[2 * i + 1] = int16_t(-((Position_ + i) % 30000 + 1));
        }
        Position_ += n;
        return n;
    }
    void Write(const void*, int32_t) override {}
    void Close() override {}
    void SaveState(Astreams::TAudioStreamState& s) override { s.Position = Position_; }
    void RestoreState(const Astreams::TAudioStreamState& s) override { Position_ = s.Position; }
    bool shortReads = false;  // every read gives nothing, like a decoder that fails
    bool throwOnRead = false;
};

class Framework : public testing::Test {
protected:
    void SetUp() override { Make(0x08 | 0x20); }
    // Replaces the framework by a new one with 16 tracks, effects from track 3 and 500 ms buffers.
    // The framework owns the sound system, so the raw pointer is taken before the move and is
    // valid until the next Make or reset. The clock is set before Open, which leaves time under
    // the tests' control from the start.
    void Make(uint32_t flags) {
        fw.reset();
        auto sys = std::make_unique<HeadlessSoundSystem>(true);
        system = sys.get();
        fw = std::make_unique<TDSFramework>(nullptr, std::move(sys));
        fw->SetClock([this] { return now; });
        fw->Open(-1, flags, 16, 3, 500, 44100, 16, 2);
    }
    // Rendering comes first, so the returned samples are what the buffers held before this refill,
    // and the refill sees the cursor where rendering left it.
    std::vector<int16_t> Step(int frames) {
        auto out = system->Render(frames);
        fw->UpdateTracks();
        return out;
    }
    uint32_t now = 1000;
    HeadlessSoundSystem* system = nullptr;
    std::unique_ptr<TDSFramework> fw;
};

// An "AUDL" list in memory of PCM "AUDX" ramps, one per ID, each frames long.
std::vector<uint8_t> MakeList(const std::vector<std::pair<uint32_t, int>>& sounds) {
    // Each sound is finished as a file of its own first, because the table before the data needs
    // its size. Two sounds of 30000 frames take 64 + 120000 bytes each and get offsets 0 and
    // 120064. The IDs must be given in ascending order, or the list refuses to open.
    std::vector<std::vector<uint8_t>> blobs;
    for (const auto& [id, frames] : sounds) {
        auto bytes = SoundTest::NewBytes();
        Astreams::TAXStream w;
        w.Open(SoundTest::Over(bytes), Astreams::axWrite | Astreams::axWritePCM, TAudioFormat{44100, 16, 2});
        RampStream ramp(frames);
        std::vector<int16_t> data(size_t(frames) * 2);
        ramp.Read(data.data(), frames);
        w.Write(data.data(), frames);
        w.Close();
        blobs.push_back(*bytes);
    }
    Platform::MemoryStream m;
    m.WriteValue<uint32_t>(0x4C445541);
    m.WriteValue<int32_t>(int32_t(sounds.size()));
    uint32_t offset = 0;
    for (size_t i = 0; i < sounds.size(); ++i) {
        m.WriteValue<uint32_t>(sounds[i].first);
        m.WriteValue<uint32_t>(offset);
        m.WriteValue<uint32_t>(uint32_t(blobs[i].size()));
        m.WriteValue<uint32_t>(1);
        offset += uint32_t(blobs[i].size());
    }
    for (const auto& b : blobs) m.WriteBuffer(b.data(), int64_t(b.size()));
    return m.Bytes();
}

}  // namespace

TEST(SoundFramework, AttenuationCurve) {
    // The values are hundredths of a decibel and follow -0.4 * (100 - v) squared, cut towards
    // zero: 14 gives 0.4 * 7396 = 2958.4, hence -2958. Volumes outside 0 to 100 count as the
    // nearer limit.
    const std::pair<int, int> table[] = {{100, 0},     {99, 0},      {90, -40},    {75, -250},  {50, -1000},
                                         {25, -2250},  {14, -2958},  {13, -3027},  {10, -3240}, {1, -3920},
                                         {0, -4000},   {-5, -4000},  {150, 0}};
    for (auto [v, a] : table) EXPECT_EQ(VolumeToAttenuation(v), a) << v;
}

TEST(SoundFramework, OpeningAndItsFailures) {
    auto message = [](auto&& body) -> std::string {
        try {
            body();
        } catch (const EDirectSoundError& e) {
            return e.Message();
        }
        return "";
    };
    EXPECT_EQ(message([] { TDSFramework f(nullptr, std::make_unique<HeadlessSoundSystem>(false)); }),
              "No sound devices were found during enumeration.");
    EXPECT_EQ(message([] {
                  auto s = std::make_unique<HeadlessSoundSystem>(true);
                  s->FailCreate(Platform::DSERR_NODRIVER);
                  TDSFramework f(nullptr, std::move(s));
                  f.Open(-1, 0x2C, 16, 3, 500, 44100, 16, 2);
              }),
              "Error creating DirectSound (DSERR_NODRIVER).");
    EXPECT_EQ(message([] {
                  auto s = std::make_unique<HeadlessSoundSystem>(true);
                  s->FailSetFormat(Platform::DSERR_BADFORMAT);
                  TDSFramework f(nullptr, std::move(s));
                  f.Open(-1, 0x2C, 16, 3, 500, 44100, 16, 2);
              }),
              "Error setting format of primary buffer (DSERR_BADFORMAT).");

    auto s = std::make_unique<HeadlessSoundSystem>(true);
    auto* sys = s.get();
    TDSFramework f(nullptr, std::move(s));
    ASSERT_EQ(f.Devices().size(), 2u);
    EXPECT_EQ(f.PrimaryDevice(), 0);
    // There is no device 7, so the primary device is used instead, and a buffer of 20 ms is raised
    // to 50.
    f.Open(7, 0x08 | 0x10, 16, 3, 20, 44100, 16, 2);
    EXPECT_EQ(f.DeviceInUse(), 0);
    EXPECT_EQ(f.BufferMilliseconds(), 50);
    EXPECT_TRUE(sys->PrimaryPlaying());
    EXPECT_EQ(f.TrackCount(), 16);
    EXPECT_EQ(f.FirstEffectTrack(), 3);
}

TEST_F(Framework, ShortSoundPlaysThenEndsWhenHeard) {
    RampStream s(1000);
    int track = fw->PlaySound(&s, 0, 100, false, false);
    EXPECT_EQ(track, 3);
    const TSoundTrack& t = fw->Track(track);
    // Half a second of 44100 Hz stereo is 22050 frames of 4 bytes. The end marker is where the
    // sound's data stops in the ring: 1000 * 4.
    EXPECT_EQ(t.BufferSize, 88200);
    EXPECT_EQ(t.EndMarker, 4000);
    auto out = Step(512);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2 * 511], 512);
    EXPECT_TRUE(fw->IsTrackPlaying(track));
    out = Step(512);  // the cursor passes the end marker: the refill behind it frees the track
    // This block begins with frame 512, so index 487 is the last frame, 999, and silence follows.
    // The cursor is then at 1024 * 4 = 4096, past the marker at 4000.
    EXPECT_EQ(out[2 * 487], 1000);
    EXPECT_EQ(out[2 * 488], 0);
    EXPECT_FALSE(fw->IsTrackPlaying(track));
    EXPECT_EQ(fw->TracksInUse(), 0);
}

TEST_F(Framework, SoundOfExactlyOneRingStillEnds) {
    // The sound fills the ring of 22050 frames exactly, so its end falls on the point where the
    // ring begins again. The track must neither end early nor play the ring a second time; two
    // steps of grace allow for the refills that notice the end.
    RampStream s(22050);
    int track = fw->PlaySound(&s, 0, 100, false, false);
    int rendered = 0;
    while (fw->IsTrackPlaying(track) && rendered < 200000) {
        Step(4410);
        rendered += 4410;
    }
    EXPECT_GE(rendered, 22050);
    EXPECT_LE(rendered, 22050 + 2 * 4410);
}

TEST_F(Framework, HeldTrackOnlyStops) {
    RampStream s(100);
    int track = fw->PlaySound(&s, tfHeld, 100, false, false);
    for (int i = 0; i < 10; ++i) Step(2000);
    EXPECT_FALSE(fw->IsTrackPlaying(track));
    EXPECT_TRUE(fw->Track(track).Flags & tfUsed);
}

TEST_F(Framework, LoopingStreamWrapsSeamlessly) {
    RampStream s(1000);
    fw->PlaySound(&s, tfLoop, 100, false, false);
    std::vector<int16_t> all;
    // Renders 71080 frames, more than three times round the ring. The step of 1777 divides neither
    // the ring nor the sound, so refills fall at ever different places in both.
    for (int i = 0; i < 40; ++i) {
        auto out = Step(1777);
        all.insert(all.end(), out.begin(), out.end());
    }
    for (size_t f = 0; f < all.size() / 2; ++f) ASSERT_EQ(all[2 * f], int16_t(f % 1000 + 1)) << f;
}

TEST_F(Framework, LoopingStreamWithoutDataDoesNotSpin) {
    RampStream empty(0);
    RampStream dead(5000);
    // This stream claims 5000 frames but delivers none, so going back to the start whenever it
    // runs dry would never fill the buffer. Both tracks start all the same and have to end within
    // four rings.
    dead.shortReads = true;
    int a = fw->PlaySound(&empty, tfLoop, 100, false, false);
    int b = fw->PlaySound(&dead, tfLoop, 100, false, false);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    for (int i = 0; i < 20 && fw->TracksInUse() > 0; ++i) Step(4410);
    EXPECT_EQ(fw->TracksInUse(), 0);
}

TEST_F(Framework, StreamErrorDuringRefillEndsTheTrack) {
    RampStream s(100000);
    int track = fw->PlaySound(&s, 0, 100, false, false);
    // Set after PlaySound has filled the first buffer, so the error comes up in UpdateTracks.
    // There it ends the track and does not reach the caller.
    s.throwOnRead = true;
    Step(100);
    EXPECT_FALSE(fw->IsTrackPlaying(track));
}

TEST_F(Framework, FailedBufferLockSkipsTheRefill) {
    RampStream s(100000);
    int track = fw->PlaySound(&s, 0, 100, false, false);
    system->FailBufferLocks(true);
    Step(1000);
    // The skipped refill leaves the write cursor alone, so the next one makes up for both steps:
    // 2000 frames, 8000 bytes. The track position counts frames read from the stream, so it
    // includes the 22050 of the first fill.
    EXPECT_EQ(fw->Track(track).WriteCursor, 0);
    system->FailBufferLocks(false);
    Step(1000);
    EXPECT_EQ(fw->Track(track).WriteCursor, 8000);
    EXPECT_EQ(fw->GetTrackPosition(track), 22050 + 2000);
}

TEST_F(Framework, FadesFollowTheClock) {
    RampStream s(1000000);
    int track = fw->PlaySound(&s, tfFadeIn, 100, false, false);
    // A fade runs from -3000 to the volume's own attenuation in 1500 ms, that is 2 per
    // millisecond; half the time gives -1500.
    EXPECT_EQ(fw->Track(track).Attenuation, -3000);
    now += 750;
    Step(10);
    EXPECT_EQ(fw->Track(track).Attenuation, -1500);
    EXPECT_EQ(system->GetMixer() != nullptr, true);
    now += 750;
    Step(10);
    EXPECT_EQ(fw->Track(track).Attenuation, 0);
    EXPECT_FALSE(fw->Track(track).Flags & tfFading);

    fw->FadeOutTrack(track);
    now += 1;
    Step(10);
    EXPECT_EQ(fw->Track(track).Attenuation, -2);
    now += 500;
    fw->FadeOutTrack(track);  // already fading out: not restarted
    now += 249;
    Step(10);
    // 1 + 500 + 249 ms have passed since the first call. Had the second call restarted the fade,
    // the value would be -498.
    EXPECT_EQ(fw->Track(track).Attenuation, -1500);
    now += 750;
    Step(10);
    EXPECT_FALSE(fw->IsTrackPlaying(track));  // an effect track is freed
    EXPECT_EQ(fw->TracksInUse(), 0);

    // A fade towards volume 0 stays at the fade floor; a fade across the clock's wrap ends.
    now = 0xFFFFFF00u;
    track = fw->PlaySound(&s, tfFadeIn, 0, false, false);
    // The clock passes zero after 256 ms and stands at 1344. Elapsed time is still 1600 ms when
    // taken as an unsigned difference, so the fade is over. Volume 0 would mean -4000, but the
    // fade leaves the track at -3000.
    now += 1600;
    Step(10);
    EXPECT_EQ(fw->Track(track).Attenuation, -3000);
    EXPECT_FALSE(fw->Track(track).Flags & tfFading);
}

TEST_F(Framework, StreamingTrackPausesAfterFadeAndQueueStartsNext) {
    Astreams::TAudioList list;
    list.OpenFromStream(SoundTest::Copy(MakeList({{1, 30000}, {2, 30000}, {3, 30000}})), false);
    // Queueing starts nothing by itself, even on an idle track; the next update does.
    fw->QueueTrack(0, &list, 1, 80, 0, false, true);
    EXPECT_FALSE(fw->IsTrackPlaying(0));
    Step(10);
    ASSERT_TRUE(fw->IsTrackPlaying(0));
    EXPECT_EQ(fw->Track(0).Volume, 80);
    fw->QueueTrack(0, &list, 1, 20, 0, false, true);  // the same sound goes on, volume untouched
    EXPECT_EQ(fw->Track(0).Volume, 80);
    EXPECT_FALSE(fw->Track(0).RequestPending);

    // Another ID cannot start at once: the playing sound fades out first, and the request waits in
    // the track until then.
    fw->QueueTrack(0, &list, 2, 70, 0, false, true);
    EXPECT_TRUE(fw->Track(0).Flags & tfFading);
    fw->QueueTrack(0, &list, 3, 60, 100, true, true);  // replaces the pending request
    fw->QueueTrack(0, &list, 3, 10, 0, false, false);  // the pending request's ID: nothing
    fw->SetVolume(0, 55);
    EXPECT_EQ(fw->Track(0).RequestID, 3u);
    // While a request is pending, SetVolume changes the request and not the sound that is fading
    // out. The volume 10 of the ignored call must not appear either.
    EXPECT_EQ(fw->Track(0).RequestVolume, 55);
    EXPECT_EQ(fw->Track(0).Volume, 80);
    now += 1500;
    Step(10);
    EXPECT_TRUE(fw->IsTrackPlaying(0));
    EXPECT_EQ(fw->Track(0).CurrentAudioID, 3u);
    EXPECT_EQ(fw->Track(0).Volume, 55);
    EXPECT_TRUE(fw->Track(0).Flags & tfFadeIn);
    // The start frame 100 plus the 22050 frames read ahead into the buffer.
    EXPECT_EQ(fw->GetTrackPosition(0), 100 + 22050);

    // Fading out and asking for the same sound again before the fade ends brings it back.
    fw->FadeOutTrack(0);
    now += 100;
    // This is the ID of the current sound, which would normally be ignored; because the track is
    // fading out it becomes a request instead.
    fw->QueueTrack(0, &list, 3, 50, 0, false, true);
    EXPECT_TRUE(fw->Track(0).RequestPending);
    now += 1500;
    Step(10);
    EXPECT_TRUE(fw->IsTrackPlaying(0));
    EXPECT_EQ(fw->Track(0).Volume, 50);

    // A plain fade-out pauses a streaming track: it stays used with its stream.
    fw->FadeOutTrack(0);
    now += 1500;
    Step(10);
    EXPECT_FALSE(fw->IsTrackPlaying(0));
    EXPECT_TRUE(fw->Track(0).Flags & tfUsed);
    fw->StopAllTracks();
    EXPECT_TRUE(fw->Track(0).Flags & tfUsed);  // only playing tracks are stopped
    fw->StopTrack(0);
    EXPECT_EQ(fw->TracksInUse(), 0);

    // Unknown IDs and broken entries leave the track stopped.
    fw->PlayTrack(1, &list, 99, 100, 0, false, false);
    EXPECT_FALSE(fw->IsTrackPlaying(1));
    EXPECT_EQ(fw->Track(1).CurrentAudioID, 99u);
    fw->PlayTrack(1, &list, 1, 100, 40000, false, false);  // start frame past the end
    EXPECT_FALSE(fw->IsTrackPlaying(1));
}

TEST_F(Framework, EffectTracksRunOutAndBuffersAreReused) {
    std::vector<std::unique_ptr<RampStream>> streams;
    for (int i = 0; i < 13; ++i) {
        streams.push_back(std::make_unique<RampStream>(50000));
        EXPECT_EQ(fw->PlaySound(streams.back().get(), tfLoop, 100, false, false), 3 + i);
    }
    RampStream extra(100);
    EXPECT_EQ(fw->PlaySound(&extra, 0, 100, false, false), -1);
    try {
        fw->PlaySound(&extra, 0, 100, false, true);
        FAIL();
    } catch (const Platform::Exception& e) {
        EXPECT_EQ(e.Message(), "All tracks are used.");
    }
    fw->StopAllTracksLocked();
    EXPECT_EQ(fw->TracksInUse(), 0);

    // Track 3 holds a 44100 Hz buffer, track 4 a 22050 Hz one: a 22050 Hz sound goes to track 4.
    RampStream low(1000, 22050);
    // After the loops above, the free effect tracks hold 44100 Hz buffers. The 22050 Hz sound
    // matches none of them, so it takes track 3 and replaces the buffer there. The next 44100 Hz
    // sound therefore passes over the free track 3 and takes track 4, the first with a fitting
    // buffer.
    EXPECT_EQ(fw->PlaySound(&low, 0, 100, false, false), 3);  // different format: lowest free, new buffer
    fw->StopTrack(3);
    RampStream high(1000, 44100);
    EXPECT_EQ(fw->PlaySound(&high, 0, 100, false, false), 4);  // same format as track 4's buffer
    const Platform::SoundBuffer* before = fw->Track(4).Buffer.get();
    fw->StopTrack(4);
    EXPECT_EQ(fw->PlaySound(&high, 0, 100, false, false), 4);
    EXPECT_EQ(fw->Track(4).Buffer.get(), before);
    EXPECT_EQ(fw->PlaySound(&low, 0, 100, false, false), 3);
    EXPECT_EQ(fw->Track(3).BufferSize, 11025 * 4);
}

TEST_F(Framework, SharedStreamKeepsOnePositionPerTrack) {
    Astreams::TAudioList list;
    list.OpenFromStream(SoundTest::Copy(MakeList({{5, 60000}})), true);
    Astreams::TAudioStream* shared = list.FindStream(5);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, list.FindStream(5));
    int a = fw->PlaySound(shared, 0, 100, false, false);
    Step(1000);
    int b = fw->PlaySound(shared, 0, 100, false, false);
    auto out = Step(1000);
    // Both tracks read through one stream object, whose position has to be saved and restored for
    // each track. Without that, a refill of one would move the other along.
    EXPECT_EQ(fw->GetTrackPosition(a), 22050 + 2000);
    EXPECT_EQ(fw->GetTrackPosition(b), 22050 + 1000);
    // Both play their own part: a is 1000 frames ahead of b.
    EXPECT_EQ(out[0], int16_t((1001) + (1)));
}

TEST_F(Framework, UpdateThreadRefillsAndStopsCleanly) {
    Make(0x2C);
    Astreams::TAudioList list;
    list.OpenFromStream(SoundTest::Copy(MakeList({{1, 200000}})), false);
    fw->PlayTrack(0, &list, 1, 100, 0, false, true);
    // The output is rendered on and on until the thread has refilled past the first buffer
    // (a loaded machine may keep the thread waiting; only a thread that never runs fails).
    bool playing = false;
    int32_t pos = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pos <= 22050 && std::chrono::steady_clock::now() < end) {
        system->Render(2205);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The update thread changes the tracks too, so both values are read under the lock and
        // belong to the same moment.
        fw->Lock();
        playing = fw->IsTrackPlaying(0);
        pos = fw->GetTrackPosition(0);
        fw->Unlock();
        if (!playing) break;
    }
    EXPECT_TRUE(playing);
    EXPECT_GT(pos, 22050);
    EXPECT_TRUE(fw->IsPlaying(0));
    // The list is a local of this test while the framework belongs to the fixture. Destroying the
    // framework here ends the thread and its streams before the list goes away.
    fw.reset();  // destroyed while playing, with the thread running
}

TEST_F(Framework, EightBitSoundsArePaddedWithTheirSilence) {
    auto bytes = SoundTest::NewBytes();
    {
        Astreams::TAXStream w;
        w.Open(SoundTest::Over(bytes), Astreams::axWrite | Astreams::axWritePCM, TAudioFormat{11025, 8, 1});
        std::vector<uint8_t> s(100, 0xC0);
        w.Write(s.data(), 100);
        w.Close();
    }
    Astreams::TAXStream s;
    s.Open(SoundTest::Over(bytes), Astreams::afRead, {});
    int track = fw->PlaySound(&s, 0, 100, false, false);
    const TSoundTrack& t = fw->Track(track);
    // Half a second of 11025 Hz mono in 8 bits is 5512.5 bytes, rounded up. Silence in unsigned
    // 8-bit sound is 0x80; zeros as padding would be a loud jump.
    EXPECT_EQ(t.BufferSize, 5513);
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(t.Buffer->Lock(0, uint32_t(t.BufferSize), &p1, &n1, &p2, &n2), Platform::DS_OK);
    auto* ring = static_cast<uint8_t*>(p1);
    EXPECT_EQ(ring[99], 0xC0);
    EXPECT_EQ(ring[100], 0x80);
    EXPECT_EQ(ring[5512], 0x80);
    t.Buffer->Unlock(p1, n1, p2, n2);
}

TEST_F(Framework, WithoutBufferReuseEveryStartMakesItsOwnBuffer) {
    // With 0x02 in place of 0x20 a buffer lives as long as its track is in use, so the mixer's
    // buffer count falls back to 0 after the stop.
    Make(0x08 | 0x02);
    RampStream s(100);
    int track = fw->PlaySound(&s, 0, 100, false, false);
    EXPECT_EQ(track, 3);
    EXPECT_EQ(system->GetMixer()->BufferCount(), 1);
    fw->StopTrack(track);
    EXPECT_EQ(fw->Track(track).Buffer, nullptr);  // released with the track
    EXPECT_EQ(system->GetMixer()->BufferCount(), 0);
    EXPECT_EQ(fw->PlaySound(&s, 0, 100, false, false), 3);  // the first free track, whatever its format
}

TEST_F(Framework, StreamsPlayedDirectlyAndVolumes) {
    RampStream s(50000);
    fw->PlayStream(1, nullptr, 100, 0, false, false);
    EXPECT_FALSE(fw->IsTrackPlaying(1));
    fw->PlayStream(1, &s, 100, 1000, false, false);
    EXPECT_TRUE(fw->IsTrackPlaying(1));
    EXPECT_EQ(fw->Track(1).CurrentAudioID, 0u);
    EXPECT_EQ(fw->GetTrackPosition(1), 1000 + 22050);
    EXPECT_FALSE(fw->Track(1).Flags & tfOwnsStream);  // the caller keeps the stream
    fw->SetVolume(1, 50);
    EXPECT_EQ(fw->Track(1).Attenuation, -1000);
    EXPECT_EQ(fw->Track(1).Buffer->GetVolume(), -1000);
    RampStream broken(100);
    broken.throwOnRead = true;
    // The first fill happens inside PlayStream, so this error does reach the caller, unlike one
    // during a later refill. Track 2 must not stay marked as used.
    EXPECT_THROW(fw->PlayStream(2, &broken, 100, 0, false, false), Platform::Exception);
    EXPECT_FALSE(fw->IsTrackPlaying(2));
    EXPECT_EQ(fw->TracksInUse(), 1);
    // Stopping everything also drops what was queued.
    Astreams::TAudioList list;
    list.OpenFromStream(SoundTest::Copy(MakeList({{1, 1000}})), false);
    fw->QueueTrack(1, &list, 1, 100, 0, false, false);
    EXPECT_TRUE(fw->Track(1).RequestPending);
    fw->StopAllTracksLocked();
    Step(10);
    EXPECT_FALSE(fw->IsTrackPlaying(1));
    EXPECT_FALSE(fw->Track(1).RequestPending);
}

TEST_F(Framework, WithoutGlobalFocusTracksAreMutedWhileTheWindowIsInactive) {
    // The start-up's flags hold neither focus flag; global and sticky focus play on in the
    // background. The music keeps its place meanwhile: it plays on unheard.
    Platform::HeadlessBackend& backend = Platform::UseHeadlessBackend();
    auto focus = [&](bool gained) {
        Platform::InputEvent e;
        e.kind = gained ? Platform::InputEvent::Kind::FocusGained : Platform::InputEvent::Kind::FocusLost;
        backend.InjectEvent(e);
    };
    for (uint32_t flags : {0x2Cu, 0x2Cu | dsGlobalFocus, 0x2Cu | dsStickyFocus}) {
        // The thread flag is taken out so that Step alone refills, and each block begins at a
        // known frame.
        Make(flags & ~dsUpdateThread);
        RampStream s(44100);
        ASSERT_GE(fw->PlaySound(&s, 0, 100, false, false), 0);
        EXPECT_EQ(Step(100)[0], 1) << flags;
        focus(false);
        const int16_t background = Step(100)[0];
        focus(true);
        // Frame 200 follows the 100 frames rendered in the background, so muting does not hold the
        // track back.
        EXPECT_EQ(Step(100)[0], 201) << flags;
        EXPECT_EQ(background, flags == 0x2Cu ? 0 : 101) << flags;
        // The stream dies at the end of this round, but the framework lives until the next Make,
        // so no track may go on pointing to it.
        fw->StopAllTracksLocked();
    }
}

namespace {

std::shared_ptr<std::vector<uint8_t>> EncodedSignal(int frames, uint32_t channels, uint32_t rate, bool adpcm,
                                                    double freq) {
    auto bytes = SoundTest::NewBytes();
    Astreams::TAXStream w;
    w.Open(SoundTest::Over(bytes), Astreams::axWrite | (adpcm ? 0 : Astreams::axWritePCM),
           TAudioFormat{rate, 16, channels});
    auto samples = SoundTest::Signal(frames, int(channels), freq, rate, 20000);
    w.Write(samples.data(), frames);
    w.Close();
    return bytes;
}

}  // namespace

// A fixed scene as the game plays one: music and ambience streamed in pieces, speech that ends,
// one short effect started on seven tracks at once and on more later, others shared by several
// tracks, a one-shot that ends, a fade-in, a fade-out and volume changes. The digest of the output
// is as it was before mixing and decoding were sped up: sharing a stream between tracks, however
// it is decoded, must give every track its own samples.
TEST_F(Framework, FixedSceneMixesToTheSameSamples) {
    auto music = EncodedSignal(3 * 44100, 2, 44100, true, 220);
    auto ambience = EncodedSignal(2 * 22050 + 17, 2, 22050, true, 90);
    auto speech = EncodedSignal(22050 + 5, 1, 22050, true, 300);
    auto effectPcm = EncodedSignal(22050, 1, 22050, false, 700);
    auto effectStereo = EncodedSignal(11025, 2, 11025, true, 500);
    auto effectShort = EncodedSignal(3001, 1, 16000, true, 1200);
    std::vector<std::unique_ptr<Astreams::TAXStream>> streamed;
    auto open = [&](const std::shared_ptr<std::vector<uint8_t>>& bytes, uint32_t flags) {
        // The streams are held here for the whole scene, since the framework is handed plain
        // pointers. Moving the owners when the vector grows leaves the streams where they are.
        streamed.push_back(std::make_unique<Astreams::TAXStream>());
        streamed.back()->Open(SoundTest::Over(bytes), flags, {});
        return streamed.back().get();
    };
    fw->PlayStream(0, open(music, Astreams::afRead), 80, 0, false, true);
    fw->PlayStream(1, open(ambience, Astreams::afRead), 70, 1000, true, true);
    fw->PlayStream(2, open(speech, Astreams::afRead), 100, 0, false, false);
    auto* pcm = open(effectPcm, Astreams::afRead | Astreams::axWholeData);
    auto* stereo = open(effectStereo, Astreams::afRead | Astreams::axWholeData);
    auto* shortOne = open(effectShort, Astreams::afRead);
    // Whole data was not asked for: 3001 mono frames are 1501 bytes of ADPCM, few enough to be
    // held at once.
    ASSERT_TRUE(shortOne->HoldsWholeData());
    for (int i = 0; i < 7; ++i) fw->PlaySound(stereo, tfLoop, 60, false, false);
    for (int i = 0; i < 3; ++i) fw->PlaySound(pcm, tfLoop, 50 + 10 * i, false, false);
    fw->PlaySound(shortOne, 0, 90, false, false);
    uint64_t hash = 0xCBF29CE484222325ull;
    int peak = 0;
    for (int step = 0; step < 120; ++step) {
        if (step == 13) fw->PlaySound(stereo, 0, 100, false, false);
        if (step == 21) fw->PlaySound(shortOne, tfLoop, 40, false, false);
        if (step == 40) fw->FadeOut(3);
        if (step == 55) fw->SetVolume(0, 30);
        if (step == 70) fw->StopTrack(5);
        if (step == 71) fw->PlaySound(stereo, tfLoop, 75, false, false);
        for (int16_t s : Step(2205)) {
            hash = (hash ^ uint16_t(s)) * 0x100000001B3ull;
            peak = std::max(peak, std::abs(int(s)));
        }
        // 2205 frames at 44100 Hz last 50 ms, so the fades keep pace with the sound; the fade-out
        // begun at step 40 takes 30 steps.
        now += 50;
    }
    // Makes sure that the digest below was taken from a loud mix and not from near silence.
    EXPECT_GT(peak, 20000);
    EXPECT_EQ(hash, 9945195191481036237u);
    // The streams are locals and go before the fixture's framework does, so playing tracks are
    // stopped while they still exist.
    fw->StopAllTracks();
}
