// A sound front that hears what the game plays instead of playing it: one-shot effects by
// stream, sounds of a list by ID and volume, and interface sounds by position. It is the game's
// front for as long as it lives; the rest of the front's calls play as the mixer would (silent
// without a framework).
#pragma once

#include <cstdint>
#include <vector>

#include "services/game_sound.h"

namespace TestSupport {

class SoundListener : public GameData::TSoundFront {
public:
    struct Effect {
        Astreams::TAudioStream* stream;
        int32_t volume;
    };
    struct ListSound {
        int32_t soundID;
        int32_t volume;
    };

    SoundListener() { GameData::SetSoundFront(this); }
    ~SoundListener() override { GameData::SetSoundFront(nullptr); }
    SoundListener(const SoundListener&) = delete;
    SoundListener& operator=(const SoundListener&) = delete;

    void PlaySound(Astreams::TAudioStream* stream, int32_t volume) override { effects.push_back({stream, volume}); }
    void PlaySoundByID(Astreams::TAudioList*, int32_t soundID, int32_t volume) override {
        listSounds.push_back({soundID, volume});
    }
    void PlayInterfaceSound(int index) override { interfaceSounds.push_back(index); }

    std::vector<int32_t> ListSoundIDs() const {
        std::vector<int32_t> ids;
        for (const ListSound& s : listSounds) ids.push_back(s.soundID);
        return ids;
    }

    std::vector<Effect> effects;
    std::vector<ListSound> listSounds;
    std::vector<int> interfaceSounds;
};

}  // namespace TestSupport
