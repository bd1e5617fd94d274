#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sound_device.h"

using namespace Platform;

namespace {

std::unique_ptr<SoundBuffer> Make(Mixer& m, PcmFormat f, uint32_t frames) {
    std::unique_ptr<SoundBuffer> b;
    EXPECT_EQ(m.CreateBuffer(f, frames * f.BytesPerFrame(), b), DS_OK);
    return b;
}

void Fill(SoundBuffer& b, const void* data, uint32_t bytes) {
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(b.Lock(0, bytes, &p1, &n1, &p2, &n2), DS_OK);
    std::memcpy(p1, data, n1);
    b.Unlock(p1, n1, p2, n2);
}

}  // namespace

TEST(Mixer, ConvertsWidthsAndChannelsAndSums) {
    auto m = std::make_shared<Mixer>(44100);
    auto mono8 = Make(*m, {44100, 8, 1}, 4);
    const uint8_t eight[4] = {0x80, 0x90, 0x70, 0xFF};
    Fill(*mono8, eight, 4);
    auto stereo16 = Make(*m, {44100, 16, 2}, 4);
    const int16_t sixteen[8] = {100, -100, 200, -200, 300, -300, 400, -400};
    Fill(*stereo16, sixteen, 16);
    mono8->Play(true);
    stereo16->Play(true);
    int16_t out[8];
    m->Mix(out, 4);
    const int expect[8] = {100, -100, 4096 + 200, 4096 - 200, -4096 + 300, -4096 - 300, 32512 + 400, 32512 - 400};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], std::clamp<int>(expect[i], -32768, 32767)) << i;
    uint32_t play;
    mono8->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);  // wrapped after four frames
}

TEST(Mixer, VolumeIsHundredthsOfDecibel) {
    auto m = std::make_shared<Mixer>(44100);
    auto b = Make(*m, {44100, 16, 1}, 100);
    std::vector<int16_t> loud(100, 10000);
    Fill(*b, loud.data(), 200);
    b->Play(true);
    for (auto [att, expect] : std::vector<std::pair<int, double>>{{0, 10000}, {-600, 5012}, {-2000, 1000}, {-4000, 100}}) {
        b->SetVolume(att);
        int16_t out[2];
        m->Mix(out, 1);
        EXPECT_NEAR(out[0], expect, 2) << att;
    }
    EXPECT_EQ(b->SetVolume(100), DSERR_INVALIDPARAM);
}

TEST(Mixer, ResamplesAndKeepsCursorsOnWholeFrames) {
    auto m = std::make_shared<Mixer>(44100);
    auto b = Make(*m, {22050, 16, 2}, 1000);
    std::vector<int16_t> ramp(2000);
    for (int i = 0; i < 1000; ++i) ramp[2 * i] = ramp[2 * i + 1] = int16_t(i * 10);
    Fill(*b, ramp.data(), 4000);
    b->Play(true);
    std::vector<int16_t> out(2 * 300);
    m->Mix(out.data(), 300);
    EXPECT_EQ(out[2 * 0], 0);
    EXPECT_EQ(out[2 * 1], 5);  // half way between frames 0 and 1
    EXPECT_EQ(out[2 * 2], 10);
    uint32_t play;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 150u * 4u);
    // A quarter of the output rate: 300 output frames move the cursor by 75 frames.
    auto odd = Make(*m, {11025, 8, 1}, 999);
    odd->Play(true);
    m->Mix(out.data(), 300);
    odd->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 75u);
    b->Stop();
    uint32_t before;
    b->GetCurrentPosition(&before, nullptr);
    m->Mix(out.data(), 100);
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, before);  // a stopped buffer keeps its cursor
}

TEST(Mixer, RefusesBadBuffersAndLocks) {
    auto m = std::make_shared<Mixer>(44100);
    std::unique_ptr<SoundBuffer> b;
    EXPECT_EQ(m->CreateBuffer({96001, 16, 2}, 400, b), DSERR_BADFORMAT);
    EXPECT_EQ(m->CreateBuffer({0, 16, 2}, 400, b), DSERR_BADFORMAT);
    EXPECT_EQ(m->CreateBuffer({44100, 24, 2}, 400, b), DSERR_BADFORMAT);
    EXPECT_EQ(m->CreateBuffer({44100, 16, 3}, 400, b), DSERR_BADFORMAT);
    EXPECT_EQ(m->CreateBuffer({44100, 16, 2}, 401, b), DSERR_INVALIDPARAM);
    EXPECT_EQ(m->CreateBuffer({1, 8, 1}, 1, b), DS_OK);
    b = Make(*m, {44100, 16, 2}, 100);
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_EQ(b->Lock(300, 200, &p1, &n1, &p2, &n2), DS_OK);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 100u);
    EXPECT_EQ(b->Lock(400, 4, &p1, &n1, &p2, &n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 401, &p1, &n1, &p2, &n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(m->BufferCount(), 1);
    b.reset();
    EXPECT_EQ(m->BufferCount(), 0);
}

TEST(Mixer, WritingTheRingWhileItPlaysIsRaceFree) {
    // A looping buffer at another rate than the output blends its last frame with frame 0 while
    // the writer refills the ring from 0 on, as the update thread does. Run under the thread
    // sanitizer, this shows any unguarded access; here it also checks that what Unlock commits
    // is what plays.
    auto m = std::make_shared<Mixer>(44100);
    auto b = Make(*m, {22050, 16, 2}, 64);
    b->Play(true);
    std::atomic<bool> stop{false};
    std::thread mixing([&] {
        int16_t out[2 * 37];
        while (!stop) m->Mix(out, 37);
    });
    for (int round = 0; round < 2000; ++round) {
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(b->Lock(0, 64 * 4, &p1, &n1, &p2, &n2), DS_OK);
        std::vector<int16_t> frames(2 * 64, int16_t(round % 100));
        std::memcpy(p1, frames.data(), n1);
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    }
    stop = true;
    mixing.join();
    int16_t out[2];
    m->Mix(out, 1);
    EXPECT_EQ(out[0], 1999 % 100);

    // Unlock takes only what it handed out, and only the sizes given reach the ring.
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_EQ(b->Lock(8, 8, &p1, &n1, &p2, &n2), DS_OK);
    int16_t other = 0;
    EXPECT_EQ(b->Unlock(&other, 2, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, n1 + 4, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK);
}

// One fixed scene of every kind of voice: both widths, mono and stereo, rates below, at and above
// the output's (and one that divides nothing), looping and ending, one-frame rings, volumes from
// full to silent, a voice heard only with the focus, enough full-scale voices to clip; rendered
// in pieces of many sizes while cursors, volumes, play state and focus change. The digest of the
// output and cursors is as it was before mixing was sped up.
TEST(Mixer, FixedSceneMixesToTheSameSamples) {
    auto m = std::make_shared<Mixer>(44100);
    struct Voice { PcmFormat format; uint32_t frames; bool loop; int32_t volume; BufferFocus focus; };
    const Voice voices[] = {
        {{44100, 16, 2}, 5000, true, 0, BufferFocus::Normal},
        {{11025, 8, 1}, 3001, true, -600, BufferFocus::Normal},
        {{22050, 16, 1}, 9000, false, -1000, BufferFocus::Global},
        {{48000, 8, 2}, 2000, true, -2500, BufferFocus::Sticky},
        {{96000, 16, 2}, 30000, false, -300, BufferFocus::Normal},
        {{7919, 16, 1}, 777, true, 0, BufferFocus::Global},
        {{8000, 16, 2}, 1, true, -100, BufferFocus::Normal},
        {{1, 16, 1}, 3, false, 0, BufferFocus::Normal},
        {{44100, 16, 1}, 4410, true, -10000, BufferFocus::Normal},
        {{32000, 16, 2}, 6000, true, 0, BufferFocus::Normal},
        {{32000, 16, 2}, 6001, true, 0, BufferFocus::Global},
        {{44100, 8, 1}, 100, false, 0, BufferFocus::Normal},
    };
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    uint32_t seed = 5;
    for (const Voice& v : voices) {
        std::unique_ptr<SoundBuffer> b;
        ASSERT_EQ(m->CreateBuffer(v.format, v.frames * v.format.BytesPerFrame(), b, v.focus), DS_OK);
        buffers.push_back(std::move(b));
        // Full-scale noise: the sum clips often, and not always.
        std::vector<uint8_t> bytes(v.frames * v.format.BytesPerFrame());
        for (uint8_t& x : bytes) x = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
        Fill(*buffers.back(), bytes.data(), uint32_t(bytes.size()));
        buffers.back()->SetVolume(v.volume);
        buffers.back()->Play(v.loop);
    }
    uint64_t hash = 0xCBF29CE484222325ull;
    auto add = [&hash](uint32_t v) { hash = (hash ^ v) * 0x100000001B3ull; };
    const int pieces[] = {1, 7, 2205, 512, 4096, 3, 1000};
    std::vector<int16_t> out;
    for (int step = 0; step < 60; ++step) {
        const int n = pieces[step % 7];
        if (step == 10) buffers[0]->SetCurrentPosition(4 * 4321);
        if (step == 15) buffers[3]->SetVolume(-50);
        if (step == 20) SetApplicationFocus(false);
        if (step == 25) SetApplicationFocus(true);
        if (step == 30) buffers[1]->Stop();
        if (step == 33) buffers[1]->Play(false);
        if (step == 40) buffers[2]->Play(true);
        out.assign(size_t(n) * 2, 0);
        m->Mix(out.data(), n);
        for (int16_t s : out) add(uint16_t(s));
        for (auto& b : buffers) {
            uint32_t play = 0;
            b->GetCurrentPosition(&play, nullptr);
            add(play);
            add(b->IsPlaying());
        }
    }
    EXPECT_EQ(hash, 14092557421160086164u);
}
