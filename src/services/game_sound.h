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

// What the game asks of its sound, in one object that the session, the world, the fights, the
// scripts and the widgets all reach through SoundFront(). This class plays on the sound
// framework; a test derives a listener of its own and installs it to hear what the game plays.
class TSoundFront {
public:
    virtual ~TSoundFront() = default;

    // Queues the music on its track, looping: the playing music fades out first, the same music
    // goes on untouched. Nothing at volume 0.
    virtual void PlayMusic(int32_t musicID, int32_t volume, int32_t startFrame, bool fadeIn);
    // Fades the music out for good (a music queued meanwhile is dropped); nothing when
    // MusicVolume is 0.
    virtual void StopMusic();
    // Once on a free effect track, from its first frame; the caller keeps the stream. Nothing for
    // a null stream or volume 0, and nothing when every effect track is busy.
    virtual void PlaySound(Astreams::TAudioStream* stream, int32_t volume);
    // The stream of that ID in the list, played like PlaySound. A list that does not preload
    // hands out a new stream: the effect track then owns it, and it is freed when it does not
    // play. Nothing for a null list.
    virtual void PlaySoundByID(Astreams::TAudioList* list, int32_t soundID, int32_t volume);
    // Queues a speech at SpeechVolume, fading out the current one; nothing when SpeechVolume is 0.
    virtual void PlaySpeech(int32_t speechID);
    virtual void StopSpeech();
    // A sound of the effect list on the ambient track: queued behind the current one, or at once,
    // cutting it. Nothing when SFXVolume is 0.
    virtual void PlayAmbientSound(int32_t soundID, int32_t volume, bool queued, bool fadeIn, bool loop);
    // Fades the ambient sound out, or stops it at once; a queued one is dropped either way.
    virtual void StopAmbientSound(bool fade);
    // True while the ambient track plays, also while it fades out.
    virtual bool IsAmbientSoundPlaying();
    // Interface sound `index` of the definitions once at the interface volume, while the
    // interface sounds are installed; silent before.
    virtual void PlayInterfaceSound(int index);
};

// The front in use: the one a test installed, or else the mixer's.
TSoundFront& SoundFront();
// Installs a front, not owned; null goes back to the mixer's.
void SetSoundFront(TSoundFront* front);

// The calls of the game, each passed to SoundFront().
void PlayMusic(int32_t musicID, int32_t volume, int32_t startFrame, bool fadeIn);
void StopMusic();
void PlaySound(Astreams::TAudioStream* stream, int32_t volume);
void PlaySoundByID(Astreams::TAudioList* list, int32_t soundID, int32_t volume);
void PlaySpeech(int32_t speechID);
void StopSpeech();
void PlayAmbientSound(int32_t soundID, int32_t volume, bool queued, bool fadeIn, bool loop);
void StopAmbientSound(bool fade);
bool IsAmbientSoundPlaying();
// A sound of the definitions' effect list once (also for ambience and script sounds); nothing
// without definitions.
void PlayEffectSound(int32_t soundID, int32_t volume);
// The definitions' interface-sound percentage of SFXVolume; also without sound.
int32_t GetInterfaceSoundVolume();
// percent x volume / 100 with integer division, as the volumes of the definitions and of the
// settings file combine. Both come from files unbounded: the product is taken in 64 bits and
// held to what 32 bits carry (the framework limits a volume to 0 ... 100 in the end).
int32_t ScaleVolume(int32_t percent, int32_t volume);

// Lets the game's widgets play their interface sounds through the mixer's front (and stops that
// again).
void InstallInterfaceSounds();
void RemoveInterfaceSounds();

}  // namespace GameData
