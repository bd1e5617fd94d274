// The data tool's commands and the steps that write the sample data set.
// Each format's writer lives in its own file and registers itself with the macros below.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace MkData {

using Bytes = std::vector<uint8_t>;

// What `mkdata all` collects before anything is written: the members of the four archives (plain,
// unscrambled bytes; the packer scrambles them) and files that live beside the archives.
struct DataSet {
    std::string outDir;       // ends with '/'
    bool asFolders = false;   // loose-file folders instead of ".dat" files
    std::string sourceDir;    // the repository's data/ folder (editable tables and texts), ends with '/'
    std::map<std::string, std::map<std::string, Bytes>> archives;  // archive name -> member -> bytes
    std::map<std::string, Bytes> looseFiles;                       // path relative to outDir -> bytes

    void AddMember(const std::string& archive, const std::string& member, Bytes bytes) {
        archives[archive][member] = std::move(bytes);
    }
    void AddLoose(const std::string& path, Bytes bytes) { looseFiles[path] = std::move(bytes); }
};

struct Command {
    std::string name;
    std::string usage;  // arguments, as shown by `mkdata help`
    std::string help;   // one line
    std::function<int(const std::vector<std::string>& args)> run;
};

// A step of `mkdata all`; steps run in ascending order. The archive packer runs last (order 1000);
// what the steps before it collect is kept in the tool's cache (data_cache.h).
constexpr int kPackStepOrder = 1000;
struct Step {
    int order;
    std::string name;
    std::function<void(DataSet&)> run;
};

std::vector<Command>& Commands();
std::vector<Step>& Steps();

struct Registrar {
    explicit Registrar(Command c) { Commands().push_back(std::move(c)); }
    explicit Registrar(Step s) { Steps().push_back(std::move(s)); }
};

}  // namespace MkData

#define MKDATA_CONCAT2(a, b) a##b
#define MKDATA_CONCAT(a, b) MKDATA_CONCAT2(a, b)
// MKDATA_COMMAND("name", "usage", "help", [](const std::vector<std::string>& args) { ...; return 0; });
#define MKDATA_COMMAND(...) \
    static ::MkData::Registrar MKDATA_CONCAT(mkdataCommand, __LINE__)(::MkData::Command{__VA_ARGS__})
// MKDATA_STEP(order, "name", [](MkData::DataSet& set) { ... });
#define MKDATA_STEP(...) \
    static ::MkData::Registrar MKDATA_CONCAT(mkdataStep, __LINE__)(::MkData::Step{__VA_ARGS__})
