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
