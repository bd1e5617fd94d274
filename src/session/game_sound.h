// The game's sound front: music, ambience, speech and one-shot effects with the player's volume
// settings. The three streaming tracks have fixed roles; every call does nothing when the game
// runs without sound.
#pragma once

#include <cstdint>

namespace Astreams {
class TAudioList;
class TAudioStream;
}  // namespace Astreams

namespace GameData {

constexpr int kMusicTrack = 0;    // looping, cross-faded, from the music list
constexpr int kAmbientTrack = 1;  // from the sound-effect list
constexpr int kSpeechTrack = 2;   // once, from the speech list

// Queues the music on its track, looping: the playing music fades out first, the same music goes
// on untouched. Nothing at volume 0.
void PlayMusic(int32_t musicID, int32_t volume, int32_t startFrame, bool fadeIn);
// Fades the music out for good (a music queued meanwhile is dropped); nothing when MusicVolume
// is 0.
void StopMusic();
// Once on a free effect track, from its first frame; the caller keeps the stream. Nothing for a
// null stream or volume 0, and nothing when every effect track is busy.
void PlaySound(Astreams::TAudioStream* stream, int32_t volume);
// The stream of that ID in the list, played like PlaySound. A list that does not preload hands
// out a new stream: the effect track then owns it, and it is freed when it does not play.
void PlaySoundByID(Astreams::TAudioList* list, int32_t soundID, int32_t volume);
// Queues a speech at SpeechVolume, fading out the current one; nothing when SpeechVolume is 0.
void PlaySpeech(int32_t speechID);
void StopSpeech();
// A sound of the effect list on the ambient track: queued behind the current one, or at once,
// cutting it. Nothing when SFXVolume is 0.
void PlayAmbientSound(int32_t soundID, int32_t volume, bool queued, bool fadeIn, bool loop);
// Fades the ambient sound out, or stops it at once; a queued one is dropped either way.
void StopAmbientSound(bool fade);
// True while the ambient track plays, also while it fades out.
bool IsAmbientSoundPlaying();
// The definitions' interface-sound percentage of SFXVolume; also without sound.
int32_t GetInterfaceSoundVolume();
// percent x volume / 100 with integer division, as the volumes of the definitions and of the
// settings file combine. Both come from files unbounded: the product is taken in 64 bits and
// held to what 32 bits carry (the framework limits a volume to 0 ... 100 in the end).
int32_t ScaleVolume(int32_t percent, int32_t volume);

// Lets the game's widgets play their interface sounds through the front (and stops that again).
void InstallInterfaceSounds();
void RemoveInterfaceSounds();

}  // namespace GameData
