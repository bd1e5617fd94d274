// Audio speed, reported as a multiple of real time ("x_realtime" for the mean run, "best_x_realtime"
// for the fastest): decoding a minute of IMA ADPCM (goal 12,000), and mixing sixteen tracks through
// the sound framework for a minute of output, end to end (goal 1,200).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "run_timer.h"
#include "sound/ax_stream.h"
#include "sound/ds_framework.h"

namespace {

// A stream that keeps its bytes for the benchmark while the audio object owns it.
class KeptStream : public Platform::Stream {
public:
    explicit KeptStream(std::shared_ptr<std::vector<uint8_t>> b) : b_(std::move(b)) {}
    int64_t Read(void* buffer, int64_t count) override {
        int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, int64_t(b_->size()) - p_));
        std::copy(b_->begin() + p_, b_->begin() + p_ + n, static_cast<uint8_t*>(buffer));
        p_ += n;
        return n;
    }
    int64_t Write(const void* buffer, int64_t count) override {
        if (p_ + count > int64_t(b_->size())) b_->resize(size_t(p_ + count));
        std::copy(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + count, b_->begin() + p_);
        p_ += count;
        return count;
    }
    int64_t Seek(int64_t offset, Platform::SeekOrigin o) override {
        p_ = (o == Platform::SeekOrigin::Begin ? 0 : o == Platform::SeekOrigin::Current ? p_ : int64_t(b_->size())) + offset;
        return p_;
    }
    void SetSize(int64_t size) override { b_->resize(size_t(size)); }
    int64_t GetSize() override { return int64_t(b_->size()); }

private:
    std::shared_ptr<std::vector<uint8_t>> b_;
    int64_t p_ = 0;
};

std::shared_ptr<std::vector<uint8_t>> Encode(int frames, int channels, int rate, bool adpcm) {
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    Astreams::TAXStream w;
    w.Open(new KeptStream(bytes), Astreams::axWrite | (adpcm ? 0 : Astreams::axWritePCM),
           Astreams::TAudioFormat{uint32_t(rate), 16, uint32_t(channels)});
    std::vector<int16_t> s(size_t(frames) * channels);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(9000 * std::sin(double(i) * 0.01) + 3000 * std::sin(double(i) * 0.37));
    w.Write(s.data(), frames);
    w.Close();
    return bytes;
}

void DecodeAdpcmMinute(benchmark::State& state) {
    const int rate = 44100, frames = 60 * rate;
    auto bytes = Encode(frames, 2, rate, true);
    std::vector<int16_t> out(size_t(4096) * 2);
    BenchSupport::RunTimer timer;
    for (auto _ : state) {
        timer.Start();
        Astreams::TAXStream s;
        s.Open(new KeptStream(bytes), Astreams::afRead, {});
        while (s.Position() < s.Length()) s.Read(out.data(), std::min(4096, s.Length() - s.Position()));
        benchmark::DoNotOptimize(out.data());
        timer.Stop();
    }
    timer.ReportRatio(state, "x_realtime", 60, 12000);
}
BENCHMARK(DecodeAdpcmMinute)->Unit(benchmark::kMillisecond);

void MixSixteenTracksMinute(benchmark::State& state) {
    // Three streaming tracks (music, ambience, speech) read ADPCM piecewise; thirteen effects
    // loop shared whole-data streams at other rates, so the mixer resamples.
    auto music = Encode(20 * 44100, 2, 44100, true);
    auto speech = Encode(20 * 22050, 1, 22050, true);
    auto effect = Encode(22050, 1, 22050, false);
    auto effect2 = Encode(11025, 2, 11025, true);
    BenchSupport::RunTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        auto system = std::make_unique<Platform::HeadlessSoundSystem>(true);
        auto* out = system.get();
        DSFrame::TDSFramework fw(nullptr, std::move(system));
        uint32_t now = 0;
        fw.SetClock([&] { return now; });
        fw.Open(-1, 0x28, 16, 3, 500, 44100, 16, 2);
        std::vector<std::unique_ptr<Astreams::TAXStream>> streams;
        for (auto* bytes : {&music, &music, &speech}) {
            streams.push_back(std::make_unique<Astreams::TAXStream>());
            streams.back()->Open(new KeptStream(*bytes), Astreams::afRead, {});
            fw.PlayStream(int(streams.size()) - 1, streams.back().get(), 80, 0, false, true);
        }
        Astreams::TAXStream shared1, shared2;
        shared1.Open(new KeptStream(effect), Astreams::afRead | Astreams::axWholeData, {});
        shared2.Open(new KeptStream(effect2), Astreams::afRead | Astreams::axWholeData, {});
        for (int i = 0; i < 13; ++i) fw.PlaySound(i % 2 ? &shared1 : &shared2, DSFrame::tfLoop, 60, false, false);
        state.ResumeTiming();
        timer.Start();
        // A minute of output in the update thread's 50 ms steps.
        for (int step = 0; step < 1200; ++step) {
            auto frames = out->Render(2205);
            benchmark::DoNotOptimize(frames.data());
            now += 50;
            fw.UpdateTracks();
        }
        timer.Stop();
        state.PauseTiming();
        fw.StopAllTracks();
        state.ResumeTiming();
    }
    timer.ReportRatio(state, "x_realtime", 60, 1200);
}
BENCHMARK(MixSixteenTracksMinute)->Unit(benchmark::kMillisecond);

}  // namespace
