// `mkdata all`: the whole sample data set, step by step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "data_cache.h"
#include "registry.h"

namespace MkData {

static int RunAll(const std::vector<std::string>& args) {
    DataSet set;
    for (const auto& a : args) {
        if (a == "--folders")
            set.asFolders = true;
        else if (a.rfind("--source=", 0) == 0)
            set.sourceDir = a.substr(9);
        else if (set.outDir.empty())
            set.outDir = a;
        else
            throw std::runtime_error("too many arguments");
    }
    if (set.outDir.empty()) throw std::runtime_error("usage: mkdata all OUTDIR [--folders] [--source=DIR]");
    if (set.outDir.back() != '/') set.outDir += '/';
    if (set.sourceDir.empty()) set.sourceDir = THORNVALE_SOURCE_DIR "/data/";
    if (set.sourceDir.back() != '/') set.sourceDir += '/';

    auto steps = Steps();
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.order < b.order; });
    // The drawing steps come from the cache when it holds this set; packing always runs.
    DataCache cache(set);
    const bool cached = cache.Load(set);
    if (cached) std::printf("mkdata: the sample data from the cache\n");
    bool stored = !cache.Enabled() || cached;
    for (const auto& s : steps) {
        if (cached && s.order < kPackStepOrder) continue;
        if (!stored && s.order >= kPackStepOrder) {
            cache.Store(set);
            stored = true;
        }
        std::printf("mkdata: %s\n", s.name.c_str());
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        s.run(set);
        // Every test that reads the sample data waits for this command: say where the time goes.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (ms >= 100) std::printf("mkdata:   (%s took %.1f s)\n", s.name.c_str(), double(ms) / 1000);
    }
    return 0;
}

MKDATA_COMMAND("all", "OUTDIR [--folders] [--source=DIR]",
               "write the whole sample data set into OUTDIR (as .dat archives, or folders)", RunAll);

}  // namespace MkData
