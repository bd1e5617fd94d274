// `mkdata all`: the whole sample data set, step by step.
#include <algorithm>
#include <cstdio>
#include <stdexcept>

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
    for (const auto& s : steps) {
        std::printf("mkdata: %s\n", s.name.c_str());
        s.run(set);
    }
    return 0;
}

MKDATA_COMMAND("all", "OUTDIR [--folders] [--source=DIR]",
               "write the whole sample data set into OUTDIR (as .dat archives, or folders)", RunAll);

}  // namespace MkData
