// The sample data set's sound lists, read back the way the game reads them and played.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/sample_data.h"
#include "foundation/archive.h"
#include "sound/audio_list.h"
#include "sound/ds_framework.h"

using namespace Astreams;

namespace {

class SampleSounds : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Loose-file folders, so that the lists are also read in folder mode.
        dir = TestSupport::SampleDataFolder(true);
        Data::DataPath = dir;
        archive = new Data::TArchive("sounds");
    }
    static void TearDownTestSuite() {
        delete archive;
        archive = nullptr;
    }
    static std::string dir;
    static Data::TArchive* archive;
};
std::string SampleSounds::dir;
Data::TArchive* SampleSounds::archive = nullptr;

// Reads a stream to the end of its data and tells how many frames it gave.
int32_t Drain(TAudioStream& s) {
    std::vector<uint8_t> buffer(size_t(4096) * size_t(s.BytesPerFrame()));
    int32_t total = 0;
    while (s.Position() < s.Length()) {
        int32_t want = std::min<int32_t>(4096, s.Length() - s.Position());
        int32_t got = s.Read(buffer.data(), want);
        total += got;
        if (got < want) break;
    }
    return total;
}

}  // namespace

TEST_F(SampleSounds, EveryEntryOfEveryListDecodes) {
    for (const char* name : {"effects.aul", "music.aul", "speech.aul"}) {
        TAudioList list;
        list.Open(*archive, name, false);
        ASSERT_GT(list.Count(), 0) << name;
        for (int i = 0; i < list.Count(); ++i) {
            std::unique_ptr<TAudioStream> s(list.CreateStream(i, false));
            EXPECT_GT(Drain(*s), 100) << name << " entry " << i;
        }
    }
    TAudioList effects;
    effects.Open(*archive, "effects.aul", true);
    for (int i = 0; i < effects.Count(); ++i) EXPECT_EQ(effects.Entry(i).Type, alTypeAX);  // shared: AUDX only
    TAudioList speech;
    speech.Open(*archive, "speech.aul", false);
    std::unique_ptr<TAudioStream> preview(speech.GetStream(1));
    preview->Seek(121250);  // the settings page's speech preview
    EXPECT_EQ(preview->Position(), 121250);
}

TEST_F(SampleSounds, MusicAndSpeechPlayTogether) {
    TAudioList music, speech, effects;
    music.Open(*archive, "music.aul", false);
    speech.Open(*archive, "speech.aul", false);
    effects.Open(*archive, "effects.aul", true);
    auto sys = std::make_unique<Platform::HeadlessSoundSystem>(true);
    auto* out = sys.get();
    DSFrame::TDSFramework fw(nullptr, std::move(sys));
    uint32_t now = 0;
    fw.SetClock([&] { return now; });
    fw.Open(-1, 0x28, 16, 3, 500, 44100, 16, 2);
    fw.PlayTrack(0, &music, 1, 100, 0, true, true);  // the menu theme (MP3), looping
    fw.PlayTrack(2, &speech, 3, 100, 0, false, false);  // an MP3 speech
    ASSERT_TRUE(fw.IsTrackPlaying(0));
    ASSERT_TRUE(fw.IsTrackPlaying(2));
    EXPECT_GE(fw.PlaySound(effects.FindStream(3), 0, 80, false, false), 3);
    double energy = 0;
    for (int step = 0; step < 100; ++step) {
        auto frames = out->Render(2205);
        for (int16_t v : frames) energy += double(v) * v;
        now += 50;
        fw.UpdateTracks();
    }
    EXPECT_TRUE(fw.IsTrackPlaying(0));
    EXPECT_GT(energy / (100 * 2205 * 2), 1e5);
    fw.StopAllTracksLocked();
}
