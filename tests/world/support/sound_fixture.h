// A sound framework on the headless back end, without its update thread, over the sample data's
// sound-effect list, with the settings at their defaults: what the world's ambient sounds play
// can be read from its tracks.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/sample_data.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "foundation/archive.h"
#include "platform/sound_device.h"
#include "services/game_settings.h"
#include "sound/audio_list.h"
#include "sound/ds_framework.h"

namespace WorldTest {

class SoundFixture {
public:
    SoundFixture() {
        Data::DataPath = TestSupport::SampleDataFolder();
        archive = std::make_unique<Data::TArchive>("sounds");
        data = std::make_unique<Data2::TGlobalData>(Data2::TGlobalData::EmptyTag{});
        data->EffectList().Open(*archive, "effects.aul", true);
        Data2::GlobalData = data.get();
        sound = std::make_unique<DSFrame::TDSFramework>(nullptr, std::make_unique<Platform::HeadlessSoundSystem>(true));
        sound->SetClock([this] { return now; });
        sound->Open(-1, 0x28, 16, 3, 500, 44100, 16, 2);
        DSFrame::DSFramework = sound.get();
        Main::GameSettings = Main::TGameSettings{};
    }
    ~SoundFixture() {
        DSFrame::DSFramework = nullptr;
        sound.reset();
        Data2::GlobalData = nullptr;
        Main::GameSettings = Main::TGameSettings{};
    }
    // Time passes for the fades; one refill pass of the mixer.
    void Pass(uint32_t milliseconds) {
        now += milliseconds;
        sound->UpdateTracks();
    }
    int32_t EffectID(int index) const { return int32_t(data->EffectList().Entry(index).ID); }

    uint32_t now = 1000;
    std::unique_ptr<Data::TArchive> archive;
    std::unique_ptr<Data2::TGlobalData> data;
    std::unique_ptr<DSFrame::TDSFramework> sound;
};

}  // namespace WorldTest
