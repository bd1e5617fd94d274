// The SDL2 output under SDL's dummy driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sound_device.h"

using namespace Platform;

TEST(SdlAudio, DummyDriverOpensAndPlays) {
    // SDL reads this variable when its audio starts, so it is set before the sound system is made.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetSoundBackend(SoundBackend::SDL);
    auto sys = CreateSoundSystem();
    auto devices = sys->EnumerateDevices();
    ASSERT_FALSE(devices.empty());
    EXPECT_TRUE(devices[0].Primary);
    ASSERT_EQ(sys->CreateDevice(0), DS_OK);
    EXPECT_EQ(sys->SetPrimaryFormat({44100, 16, 2}), DS_OK);
    EXPECT_EQ(sys->PlayPrimary(), DS_OK);
    std::unique_ptr<SoundBuffer> b;
    // One second of sound: 22050 frames of 4 bytes, 16 bits for each of two channels.
    ASSERT_EQ(sys->CreateBuffer({22050, 16, 2}, 22050 * 4, b), DS_OK);
    b->Play(true);
    // The dummy driver pulls audio in real time: the cursor moves on its own.
    uint32_t play = 0;
    // Ends as soon as the cursor leaves 0; 6000 waits of 10 ms bound it at about a minute on a
    // slow machine.
    for (int i = 0; i < 6000 && play == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        b->GetCurrentPosition(&play, nullptr);
    }
    EXPECT_GT(play, 0u);
    EXPECT_EQ(play % 4, 0u);
    b.reset();
    sys->ReleaseDevice();
    EXPECT_FALSE(sys->HasDevice());
}

TEST(SdlAudio, HeadlessBackendHasNoDevice) {
    SetSoundBackend(SoundBackend::Headless);
    auto sys = CreateSoundSystem();
    EXPECT_TRUE(sys->EnumerateDevices().empty());
    EXPECT_EQ(sys->CreateDevice(0), DSERR_NODRIVER);
    // The backend choice outlives this test, so SDL is selected again for whatever runs next.
    SetSoundBackend(SoundBackend::SDL);
}
