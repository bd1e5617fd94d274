/*
 * Passes requests for sound on to the framework after checking that it exists. Music, ambience and
 * speech go to fixed tracks, while one-shot effects go through PlaySound. Nothing is stored here:
 * the framework, the definitions and the settings are looked up again on each call, so a request
 * made before they exist simply does nothing. Widgets reach the same path through an installed
 * callback.
 */
#include "session/game_sound.h"

#include <algorithm>
#include <memory>

#include "definitions/global_data.h"
#include "definitions/archive_set.h"
#include "session/game_settings.h"
#include "sound/audio_list.h"
#include "sound/ds_framework.h"
#include "widgets/game_widgets.h"

namespace GameData {

using DSFrame::DSFramework;
using Main::GameSettings;

namespace {

// The framework and the definitions' lists are both needed to play from a list.
bool CanPlayLists() { return DSFramework && Data2::GlobalData; }

// A fade-out that no queued request outlives.
void FadeOutForGood(int track) {
    // The lock spans both calls, so no other holder of it can start the queued request between the
    // drop and the fade.
    DSFramework->Lock();
    DSFramework->DropRequest(track);
    DSFramework->FadeOutTrack(track);
    DSFramework->Unlock();
}

}  // namespace

void PlayMusic(int32_t musicID, int32_t volume, int32_t startFrame, bool fadeIn) {
    // Volume 0 returns before anything is queued, so music already on the track is left as it is.
    if (!CanPlayLists() || volume == 0) return;
    DSFramework->QueueTrack(kMusicTrack, &Data2::GlobalData->MusicList(), uint32_t(musicID), volume, startFrame,
                            fadeIn, true);
}

void StopMusic() {
    if (!DSFramework || GameSettings.MusicVolume == 0) return;
    FadeOutForGood(kMusicTrack);
}

void PlaySound(Astreams::TAudioStream* stream, int32_t volume) {
    if (!DSFramework || !stream || volume == 0) return;
    DSFramework->PlaySound(stream, 0, volume, false, false);
}

void PlaySoundByID(Astreams::TAudioList* list, int32_t soundID, int32_t volume) {
    if (!DSFramework || !list || volume == 0) return;
    // A preloading list keeps its streams, so this one is played without handing over ownership.
    if (list->Preload()) {
        PlaySound(list->FindStream(uint32_t(soundID)), volume);
        return;
    }
    // A stream of its own: the track frees it when the sound is over.
    std::unique_ptr<Astreams::TAudioStream> stream(list->FindStream(uint32_t(soundID)));
    if (!stream) return;
    // Ownership moves to the track only when a track took the sound. On a negative result the
    // unique_ptr still holds the stream and frees it on return.
    if (DSFramework->PlaySound(stream.get(), DSFrame::tfOwnsStream, volume, false, false) >= 0) stream.release();
}

void PlaySpeech(int32_t speechID) {
    if (!CanPlayLists() || GameSettings.SpeechVolume == 0) return;
    DSFramework->QueueTrack(kSpeechTrack, &Data2::GlobalData->SpeechList(), uint32_t(speechID),
                            GameSettings.SpeechVolume, 0, false, false);
}

void StopSpeech() {
    if (DSFramework) FadeOutForGood(kSpeechTrack);
}

void PlayAmbientSound(int32_t soundID, int32_t volume, bool queued, bool fadeIn, bool loop) {
    // SFXVolume only decides whether to play. The level used is the volume argument, so a caller
    // wanting the setting applied scales it first.
    if (!CanPlayLists() || GameSettings.SFXVolume == 0) return;
    Astreams::TAudioList* list = &Data2::GlobalData->EffectList();
    if (queued)
        DSFramework->QueueTrack(kAmbientTrack, list, uint32_t(soundID), volume, 0, fadeIn, loop);
    else
        DSFramework->PlayTrack(kAmbientTrack, list, uint32_t(soundID), volume, 0, fadeIn, loop);
}

void StopAmbientSound(bool fade) {
    if (!DSFramework) return;
    if (fade)
        FadeOutForGood(kAmbientTrack);
    else
        DSFramework->StopTrackLocked(kAmbientTrack);
}

bool IsAmbientSoundPlaying() { return DSFramework && DSFramework->IsPlaying(kAmbientTrack); }

int32_t GetInterfaceSoundVolume() {
    if (!Data2::GlobalData) return 0;
    return ScaleVolume(Data2::GlobalData->Rules.InterfaceSoundVolume(), GameSettings.SFXVolume);
}

int32_t ScaleVolume(int32_t percent, int32_t volume) {
    // Multiplying before dividing keeps small percentages: 30 of 50 gives 1500 / 100 = 15. The
    // fraction is cut, so 1 of 99 gives 0.
    return int32_t(std::clamp<int64_t>(int64_t(percent) * volume / 100, INT32_MIN, INT32_MAX));
}

void InstallInterfaceSounds() {
    // The definitions are tested at each sound, not here, so installing may come before they are
    // loaded.
    Main::SetInterfaceSoundPlayer([](int index) {
        if (Data2::GlobalData) PlaySound(Data2::GlobalData->Sounds[index], GetInterfaceSoundVolume());
    });
}

void RemoveInterfaceSounds() { Main::SetInterfaceSoundPlayer(nullptr); }

}  // namespace GameData
