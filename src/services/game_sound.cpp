/*
 * Plays and stops the game's music, speech, ambient and single sounds. The free functions pass
 * each call to the front that SoundFront() returns, either the installed one or the built-in
 * MixerFront. The methods of TSoundFront first check that the framework, the sound lists and a
 * volume are there, then hand the work to DSFramework; when something is missing the call quietly
 * does nothing. Music, speech and ambient sound each have a track of their own, which is how they
 * can be stopped separately.
 */
#include "services/game_sound.h"

#include <algorithm>
#include <memory>

#include "definitions/global_data.h"
#include "definitions/archive_set.h"
#include "services/game_settings.h"
#include "sound/audio_list.h"
#include "sound/ds_framework.h"

namespace GameData {

using DSFrame::DSFramework;
using Main::GameSettings;

namespace {

// The framework and the definitions' lists are both needed to play from a list.
bool CanPlayLists() { return DSFramework && Data2::GlobalData; }

// A fade-out that no queued request outlives.
void FadeOutForGood(int track) {
    // Both steps run under one lock, so code that takes the same lock cannot queue a request
    // between them. The framework is not tested here; callers must have done so.
    DSFramework->Lock();
    DSFramework->DropRequest(track);
    DSFramework->FadeOutTrack(track);
    DSFramework->Unlock();
}

TSoundFront MixerFront;
TSoundFront* InstalledFront = nullptr;
// Off until the interface exists, and again once it is gone.
bool InterfaceSoundsOn = false;

}  // namespace

void TSoundFront::PlayMusic(int32_t musicID, int32_t volume, int32_t startFrame, bool fadeIn) {
    if (!CanPlayLists() || volume == 0) return;
    // The last argument is the loop flag, as in PlayAmbientSound: music repeats, speech passes
    // false and ends. A volume of 0 returned above, before anything was queued, so it does not
    // silence music that is already playing.
    DSFramework->QueueTrack(kMusicTrack, &Data2::GlobalData->MusicList(), uint32_t(musicID), volume, startFrame,
                            fadeIn, true);
}

void TSoundFront::StopMusic() {
    if (!DSFramework || GameSettings.MusicVolume == 0) return;
    FadeOutForGood(kMusicTrack);
}

void TSoundFront::PlaySound(Astreams::TAudioStream* stream, int32_t volume) {
    if (!DSFramework || !stream || volume == 0) return;
    DSFramework->PlaySound(stream, 0, volume, false, false);
}

void TSoundFront::PlaySoundByID(Astreams::TAudioList* list, int32_t soundID, int32_t volume) {
    if (!DSFramework || !list || volume == 0) return;
    // Streams of a preloading list stay with the list, so they are played without the ownership
    // flag and must not be freed here.
    if (list->Preload()) {
        PlaySound(list->FindStream(uint32_t(soundID)), volume);
        return;
    }
    // A stream of its own: the track frees it when the sound is over.
    std::unique_ptr<Astreams::TAudioStream> stream(list->FindStream(uint32_t(soundID)));
    if (!stream) return;
    // Only a result of 0 or more means that a track has taken the stream over, and only then may
    // the pointer let go. On a negative result it still holds the stream and frees it on return.
    if (DSFramework->PlaySound(stream.get(), DSFrame::tfOwnsStream, volume, false, false) >= 0) stream.release();
}

void TSoundFront::PlaySpeech(int32_t speechID) {
    if (!CanPlayLists() || GameSettings.SpeechVolume == 0) return;
    DSFramework->QueueTrack(kSpeechTrack, &Data2::GlobalData->SpeechList(), uint32_t(speechID),
                            GameSettings.SpeechVolume, 0, false, false);
}

void TSoundFront::StopSpeech() {
    if (DSFramework) FadeOutForGood(kSpeechTrack);
}

void TSoundFront::PlayAmbientSound(int32_t soundID, int32_t volume, bool queued, bool fadeIn, bool loop) {
    // The SFX setting only decides whether the sound plays at all; the volume passed in is used as
    // it is, so any scaling is up to the caller.
    if (!CanPlayLists() || GameSettings.SFXVolume == 0) return;
    Astreams::TAudioList* list = &Data2::GlobalData->EffectList();
    if (queued)
        DSFramework->QueueTrack(kAmbientTrack, list, uint32_t(soundID), volume, 0, fadeIn, loop);
    else
        DSFramework->PlayTrack(kAmbientTrack, list, uint32_t(soundID), volume, 0, fadeIn, loop);
}

void TSoundFront::StopAmbientSound(bool fade) {
    if (!DSFramework) return;
    if (fade)
        FadeOutForGood(kAmbientTrack);
    else
        DSFramework->StopTrackLocked(kAmbientTrack);
}

bool TSoundFront::IsAmbientSoundPlaying() { return DSFramework && DSFramework->IsPlaying(kAmbientTrack); }

void TSoundFront::PlayInterfaceSound(int index) {
    // An entry without a stream is passed over by the null test in PlaySound.
    if (InterfaceSoundsOn && Data2::GlobalData) PlaySound(Data2::GlobalData->Sounds[index], GetInterfaceSoundVolume());
}

// Looked up on every call, so a change of front takes effect with the next sound.
TSoundFront& SoundFront() { return InstalledFront ? *InstalledFront : MixerFront; }
// Null brings MixerFront back. The front is not owned: it has to stay alive until another one or
// null is set.
void SetSoundFront(TSoundFront* front) { InstalledFront = front; }

void PlayMusic(int32_t musicID, int32_t volume, int32_t startFrame, bool fadeIn) {
    SoundFront().PlayMusic(musicID, volume, startFrame, fadeIn);
}
void StopMusic() { SoundFront().StopMusic(); }
void PlaySound(Astreams::TAudioStream* stream, int32_t volume) { SoundFront().PlaySound(stream, volume); }
void PlaySoundByID(Astreams::TAudioList* list, int32_t soundID, int32_t volume) {
    SoundFront().PlaySoundByID(list, soundID, volume);
}
void PlaySpeech(int32_t speechID) { SoundFront().PlaySpeech(speechID); }
void StopSpeech() { SoundFront().StopSpeech(); }
void PlayAmbientSound(int32_t soundID, int32_t volume, bool queued, bool fadeIn, bool loop) {
    SoundFront().PlayAmbientSound(soundID, volume, queued, fadeIn, loop);
}
void StopAmbientSound(bool fade) { SoundFront().StopAmbientSound(fade); }
bool IsAmbientSoundPlaying() { return SoundFront().IsAmbientSoundPlaying(); }

void PlayEffectSound(int32_t soundID, int32_t volume) {
    Data2::TGlobalData* definitions = Data2::GlobalData;
    // Without definitions the list is null, which TSoundFront::PlaySoundByID ignores.
    SoundFront().PlaySoundByID(definitions ? &definitions->EffectList() : nullptr, soundID, volume);
}

int32_t GetInterfaceSoundVolume() {
    // PlaySound treats this 0 as nothing to play.
    if (!Data2::GlobalData) return 0;
    return ScaleVolume(Data2::GlobalData->Rules.InterfaceSoundVolume(), GameSettings.SFXVolume);
}

int32_t ScaleVolume(int32_t percent, int32_t volume) {
    // The product is formed in 64 bits because the volume settings are not limited when read, and
    // it is clamped before narrowing. 50 percent of 80 gives 40; 33 percent of 50 gives 16, the
    // fraction being dropped.
    return int32_t(std::clamp<int64_t>(int64_t(percent) * volume / 100, INT32_MIN, INT32_MAX));
}

void InstallInterfaceSounds() { InterfaceSoundsOn = true; }
void RemoveInterfaceSounds() { InterfaceSoundsOn = false; }

}  // namespace GameData
