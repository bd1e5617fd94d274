// The sound front on the sample set's three audio lists and a mixer without a thread, whose
// clock and refill passes the tests drive: the track roles, the volume settings that switch a
// role off, cross-fades and queued requests, and the streams a non-preloading list hands out.
#include <gtest/gtest.h>

#include <memory>

#include "common/sample_data.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "foundation/archive.h"
#include "platform/sound_device.h"
#include "services/game_settings.h"
#include "services/game_sound.h"
#include "sound/audio_list.h"
#include "sound/ds_framework.h"
#include "widgets/game_widgets.h"

using namespace GameData;
using DSFrame::DSFramework;
using Main::GameSettings;

namespace {

class SoundFront : public ::testing::Test {
protected:
    SoundFront() {
        Data::DataPath = TestSupport::SampleDataFolder();
        archive_ = std::make_unique<Data::TArchive>("sounds");
        data_ = std::make_unique<Data2::TGlobalData>(Data2::TGlobalData::EmptyTag{});
        data_->EffectList().Open(*archive_, "effects.aul", true);
        data_->MusicList().Open(*archive_, "music.aul", false);
        data_->SpeechList().Open(*archive_, "speech.aul", false);
        data_->Rules.Values[Data2::rcInterfaceSoundVolume] = 50;
        Data2::GlobalData = data_.get();
        GameSettings = Main::TGameSettings{};
    }
    ~SoundFront() override {
        RemoveInterfaceSounds();
        DSFramework = nullptr;
        framework_.reset();
        Data2::GlobalData = nullptr;
        GameSettings = Main::TGameSettings{};
    }
    // The framework as start-up opens it, but without the update thread.
    DSFrame::TDSFramework& Open() {
        framework_ = std::make_unique<DSFrame::TDSFramework>(nullptr,
                                                             std::make_unique<Platform::HeadlessSoundSystem>(true));
        framework_->SetClock([this] { return now; });
        framework_->Open(-1, 0x28, 16, 3, 500, 44100, 16, 2);
        DSFramework = framework_.get();
        return *framework_;
    }
    // Time passes; one refill pass.
    void Pass(uint32_t milliseconds = 10) {
        now += milliseconds;
        framework_->UpdateTracks();
    }
    const DSFrame::TSoundTrack& Track(int i) const { return framework_->Track(i); }
    bool Playing(int i) const { return framework_->IsTrackPlaying(i); }
    uint32_t Current(int i) const { return Track(i).CurrentAudioID; }

    uint32_t now = 5000;
    std::unique_ptr<Data::TArchive> archive_;
    std::unique_ptr<Data2::TGlobalData> data_;
    std::unique_ptr<DSFrame::TDSFramework> framework_;
};

TEST_F(SoundFront, WithoutSoundEveryCallDoesNothing) {
    PlayMusic(1, 100, 0, false);
    StopMusic();
    PlaySound(data_->EffectList().FindStream(1), 100);
    PlaySoundByID(&data_->MusicList(), 1, 100);
    PlaySpeech(1);
    StopSpeech();
    PlayAmbientSound(5, 100, false, false, true);
    StopAmbientSound(true);
    StopAmbientSound(false);
    EXPECT_FALSE(IsAmbientSoundPlaying());
    // The interface volume is known also without sound: 50 % of SFXVolume 80.
    GameSettings.SFXVolume = 80;
    EXPECT_EQ(GetInterfaceSoundVolume(), 40);
}

// Volumes of the definitions and of the settings file are taken as they stand, so their product
// may be far past 32 bits; what fits comes out as before.
TEST_F(SoundFront, VolumesCombineWithoutOverflow) {
    struct Case {
        int32_t percent, volume, expected;
    };
    const Case cases[] = {
        {50, 80, 40},
        {-50, 7, -3},
        {80, 1 << 30, 858993459},
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(ScaleVolume(c.percent, c.volume), c.expected) << c.percent << " x " << c.volume;
    data_->Rules.Values[Data2::rcInterfaceSoundVolume] = 80;
    GameSettings.SFXVolume = 1 << 30;
    EXPECT_EQ(GetInterfaceSoundVolume(), 858993459) << "wrapped round in 32 bits it was silent";
}

TEST_F(SoundFront, MusicLoopsAndChangesWithACrossFade) {
    Open();
    PlayMusic(1, 70, 0, false);
    Pass();
    ASSERT_TRUE(Playing(kMusicTrack));
    EXPECT_EQ(Current(kMusicTrack), 1u);
    EXPECT_TRUE(Track(kMusicTrack).Flags & DSFrame::tfLoop);
    EXPECT_EQ(Track(kMusicTrack).Volume, 70);

    // The same music again: it goes on, nothing is queued.
    PlayMusic(1, 30, 0, false);
    EXPECT_FALSE(Track(kMusicTrack).RequestPending);
    EXPECT_EQ(Track(kMusicTrack).Volume, 70);

    // Another music: the first fades out, then the second starts, fading in as asked.
    PlayMusic(2, 60, 0, true);
    EXPECT_TRUE(Track(kMusicTrack).Flags & DSFrame::tfFading);
    Pass(DSFrame::kFadeMilliseconds);
    Pass();
    ASSERT_TRUE(Playing(kMusicTrack));
    EXPECT_EQ(Current(kMusicTrack), 2u);
    EXPECT_TRUE(Track(kMusicTrack).Flags & DSFrame::tfFadeIn);

    // Volume 0 asks for nothing.
    PlayMusic(3, 0, 0, false);
    EXPECT_FALSE(Track(kMusicTrack).RequestPending);
}

TEST_F(SoundFront, StoppingFadesOutForGoodAndDropsWhatWasQueued) {
    Open();
    PlayMusic(1, 100, 0, false);
    Pass();
    PlayMusic(2, 100, 0, false);  // queued behind the fade-out of 1
    StopMusic();
    Pass(DSFrame::kFadeMilliseconds);
    Pass();
    EXPECT_FALSE(Playing(kMusicTrack));

    // A speech asked for while none plays waits for the next pass; stopping it first drops it.
    PlaySpeech(3);
    StopSpeech();
    Pass();
    EXPECT_FALSE(Playing(kSpeechTrack));

    PlayAmbientSound(5, 100, false, false, true);
    PlayAmbientSound(6, 100, true, false, true);
    StopAmbientSound(true);
    Pass(DSFrame::kFadeMilliseconds);
    Pass();
    EXPECT_FALSE(Playing(kAmbientTrack));
}

TEST_F(SoundFront, StopMusicWithMusicSwitchedOffDoesNothing) {
    Open();
    PlayMusic(1, 100, 0, false);
    Pass();
    GameSettings.MusicVolume = 0;
    StopMusic();
    EXPECT_FALSE(Track(kMusicTrack).Flags & DSFrame::tfFading);
    EXPECT_TRUE(Playing(kMusicTrack));
}

TEST_F(SoundFront, SpeechReplacesThePendingSpeechAndFollowsItsVolume) {
    Open();
    GameSettings.SpeechVolume = 40;
    PlaySpeech(1);
    Pass();
    ASSERT_TRUE(Playing(kSpeechTrack));
    EXPECT_EQ(Track(kSpeechTrack).Volume, 40);
    EXPECT_FALSE(Track(kSpeechTrack).Flags & DSFrame::tfLoop);
    PlaySpeech(2);
    PlaySpeech(3);  // the second request replaces the first
    EXPECT_EQ(Track(kSpeechTrack).RequestID, 3u);
    Pass(DSFrame::kFadeMilliseconds);
    Pass();
    EXPECT_EQ(Current(kSpeechTrack), 3u);
    EXPECT_TRUE(Playing(kSpeechTrack));

    GameSettings.SpeechVolume = 0;
    PlaySpeech(4);
    EXPECT_FALSE(Track(kSpeechTrack).RequestPending);
}

TEST_F(SoundFront, AmbienceAtOnceCutsQueuedWaits) {
    Open();
    PlayAmbientSound(5, 90, false, false, true);
    ASSERT_TRUE(IsAmbientSoundPlaying());
    EXPECT_EQ(Current(kAmbientTrack), 5u);
    // At once: the new sound replaces the playing one without a fade.
    PlayAmbientSound(6, 90, false, false, false);
    EXPECT_EQ(Current(kAmbientTrack), 6u);
    EXPECT_FALSE(Track(kAmbientTrack).Flags & DSFrame::tfFading);
    // Queued with the playing ID: nothing changes.
    PlayAmbientSound(6, 20, true, false, false);
    EXPECT_FALSE(Track(kAmbientTrack).RequestPending);
    // Stopping without a fade ends it at once.
    StopAmbientSound(false);
    EXPECT_FALSE(IsAmbientSoundPlaying());

    GameSettings.SFXVolume = 0;
    PlayAmbientSound(5, 90, false, false, true);
    EXPECT_FALSE(IsAmbientSoundPlaying());
}

TEST_F(SoundFront, EffectsPlayOnceOnAnEffectTrack) {
    DSFrame::TDSFramework& f = Open();
    Astreams::TAudioStream* click = data_->EffectList().FindStream(3);
    ASSERT_NE(click, nullptr);
    PlaySound(click, 100);
    EXPECT_EQ(f.TracksInUse(), 1);
    EXPECT_EQ(Track(f.FirstEffectTrack()).Stream, click);
    EXPECT_FALSE(Track(f.FirstEffectTrack()).Flags & (DSFrame::tfLoop | DSFrame::tfOwnsStream));
    PlaySound(click, 0);
    PlaySound(nullptr, 100);
    EXPECT_EQ(f.TracksInUse(), 1);

    // From a list that preloads: its own stream.
    PlaySoundByID(&data_->EffectList(), 3, 100);
    EXPECT_EQ(Track(f.FirstEffectTrack() + 1).Stream, click);
    // Unknown IDs play nothing.
    PlaySoundByID(&data_->EffectList(), 999, 100);
    EXPECT_EQ(f.TracksInUse(), 2);
}

TEST_F(SoundFront, StreamsOfAListThatDoesNotPreloadBelongToTheirTrack) {
    DSFrame::TDSFramework& f = Open();
    PlaySoundByID(&data_->MusicList(), 1, 100);
    const int first = f.FirstEffectTrack();
    ASSERT_TRUE(Playing(first));
    EXPECT_TRUE(Track(first).Flags & DSFrame::tfOwnsStream);
    // Volume 0, or no free track: the stream is not even opened or is given back (the leak
    // checker of the sanitizer build sees the rest).
    PlaySoundByID(&data_->MusicList(), 1, 0);
    for (int i = first + 1; i < f.TrackCount(); ++i) PlaySoundByID(&data_->MusicList(), 2, 100);
    EXPECT_EQ(f.TracksInUse(), f.TrackCount() - f.FirstEffectTrack());
    PlaySoundByID(&data_->MusicList(), 3, 100);
    EXPECT_EQ(f.TracksInUse(), f.TrackCount() - f.FirstEffectTrack());
    f.StopAllTracks();
    EXPECT_EQ(f.TracksInUse(), 0);
}

TEST_F(SoundFront, InterfaceSoundsPlayAtTheInterfaceVolumeOnceInstalled) {
    DSFrame::TDSFramework& f = Open();
    data_->Sounds[Main::isClick] = data_->EffectList().FindStream(3);
    GameSettings.SFXVolume = 60;
    Main::PlayInterfaceSound(Main::isClick);
    EXPECT_EQ(f.TracksInUse(), 0) << "silent until installed";
    InstallInterfaceSounds();
    Main::PlayInterfaceSound(Main::isClick);
    ASSERT_EQ(f.TracksInUse(), 1);
    EXPECT_EQ(Track(f.FirstEffectTrack()).Volume, 30);
    Main::PlayInterfaceSound(Main::isScrollOpen);  // no stream at that position: nothing
    EXPECT_EQ(f.TracksInUse(), 1);
}

}  // namespace
