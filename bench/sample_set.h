// The sample data set for the benchmarks that measure the game on it: written once by the data
// tool into a temporary folder, its archives opened, the game definitions built and a headless
// display made, as start-up has them when a game begins.
#pragma once

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "ai/ai_handler_maker.h"
#include "definitions/archive_set.h"
#include "definitions/global_data.h"
#include "definitions/main_data.h"
#include "foundation/archive.h"
#include "foundation/base.h"
#include "engine/d3d_framework.h"
#include "engine/graphics_state.h"
#include "platform/display.h"
#include "platform/window.h"
#include "world/scenario.h"

namespace BenchSupport {

// A new temporary folder (named from pattern, which ends in XXXXXX) with the sample set the data
// tool writes; the caller removes it.
inline std::string WriteSampleFolder(std::string pattern) {
    const std::string folder = std::string(::mkdtemp(pattern.data())) + "/";
    const std::string command = std::string(THORNVALE_MKDATA_PATH) + " all '" + folder + "' >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("mkdata all failed");
    return folder;
}

class SampleSet {
public:
    static SampleSet& Get() {
        static SampleSet set;
        return set;
    }
    // A scenario of the sample set, loaded as a game loads it.
    std::unique_ptr<GameData::TScenario> Load(const std::string& name) {
        auto s = std::make_unique<GameData::TScenario>(0, AIHandler::MakeAIHandler);
        s->LoadFromArchive(*Data2::ScenarioArchive, name);
        return s;
    }
    D3DFrame::TD3DFramework& Display() { return *display_; }

private:
    SampleSet() {
        folder_ = WriteSampleFolder("/tmp/thornvale-bench-sample-XXXXXX");
        Platform::SelectBackend(Platform::BackendKind::Headless);
        display_ = std::make_unique<D3DFrame::TD3DFramework>(nullptr, "Thornvale", 3, 800, 600, 16, nullptr);
        display_->SelectFullScreen(-1);
        D3DFrame::D3DFramework = display_.get();
        Gfx::ProbeDisplayFormat();
        Data::DataPath = folder_;
        Data2::OpenArchives();
        Data2::CreateMainData();
        Data2::CreateGlobalData();
    }
    ~SampleSet() {
        Data2::FreeGlobalData();
        Data2::FreeMainData();
        Data2::CloseArchives();
        D3DFrame::D3DFramework = nullptr;
        display_.reset();
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    std::string folder_;
    std::unique_ptr<D3DFrame::TD3DFramework> display_;
};

}  // namespace BenchSupport
