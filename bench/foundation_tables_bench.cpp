// Reading a definition table through the scrambling stream one byte at a time, as the loaders
// do, and opening archive members.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "foundation/archive.h"
#include "foundation/archive_writer.h"
#include "foundation/tokens.h"

namespace {

// Measures reading a table token by token, opening one member of an archive, and listing an
// archive that has a folder of loose files beside it. Archives are found by name through the
// global Data::DataPath, so a benchmark must have that path set before it constructs a TArchive.
// The first two share one static Fixture, which writes globals.dat once and removes it at program
// exit; the third makes its own folder and puts the path back afterwards.
struct Fixture {
    std::string folder;
    size_t tokens = 0;
    Fixture() {
        char pattern[] = "/tmp/thornvale-bench-XXXXXX";
        folder = std::string(::mkdtemp(pattern)) + "/";
        std::string table = "; a unit table of the size the game loads\r\n";
        for (int row = 0; row < 200; ++row) {
            for (int i = 0; i < 146; ++i) table += std::to_string(row * 1000 + i) + " ";
            // The escape ends at the m, which is not a hex digit; a letter from a to f there would
            // be taken into it.
            table += "\"Meno jednotky s dlh\xFDm popisom\"\r\n";
            // 146 numbers and the quoted name, which counts as one token despite its spaces: 200
            // rows make 29,400. The leading comment line is not counted.
            tokens += 147;
        }
        Data::TMemberList members{{"units.txt", Data::TMemberBytes(table.begin(), table.end())}};
        for (int i = 0; i < 200; ++i) members.push_back({"member" + std::to_string(i) + ".bin", {1, 2, 3}});
        Data::WriteDatArchive(folder + "globals.dat", members);
        Data::DataPath = folder;
    }
    ~Fixture() {
        std::remove((folder + "globals.dat").c_str());
        ::rmdir(folder.c_str());
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_ReadUnitTableTokens(benchmark::State& state) {
    Fixture& f = Shared();
    Data::TArchive archive("globals");
    for (auto _ : state) {
        // A new stream for each pass starts again at the first token.
        std::unique_ptr<Data::TCryptoStream> s(archive.Open("units.txt"));
        std::string token;
        for (size_t i = 0; i < f.tokens; ++i) Data::ReadToken(*s, token, 0);
        benchmark::DoNotOptimize(token);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.tokens));
}
BENCHMARK(BM_ReadUnitTableTokens)->Unit(benchmark::kMillisecond);

void BM_OpenMember(benchmark::State& state) {
    // Called for its effect alone: it writes the archive and sets the path the next line needs.
    Shared();
    Data::TArchive archive("globals");
    for (auto _ : state) {
        std::unique_ptr<Data::TCryptoStream> s(archive.Open("member150.bin"));
        benchmark::DoNotOptimize(s.get());
    }
}
BENCHMARK(BM_OpenMember);

// Reading the table of an archive whose folder holds many loose files; half of them are also
// members. Listing must stay linear in the number of files.
void BM_ListLooseFiles(benchmark::State& state) {
    const int files = int(state.range(0));
    char pattern[] = "/tmp/thornvale-bench-XXXXXX";
    const std::string folder = std::string(::mkdtemp(pattern)) + "/";
    Data::TMemberList members;
    // Even numbers only, and in capitals where the loose files are in small letters, so the
    // overlap is between names that differ in case.
    for (int i = 0; i < files; i += 2) members.push_back({"FILE" + std::to_string(i) + ".BIN", {1}});
    Data::WriteDatArchive(folder + "sounds.dat", members);
    ::mkdir((folder + "sounds").c_str(), 0755);
    for (int i = 0; i < files; ++i) Data::WriteLooseFile(folder + "sounds/file" + std::to_string(i) + ".bin", {2});
    const std::string kept = Data::DataPath;
    Data::DataPath = folder;
    for (auto _ : state) {
        Data::TArchive archive("sounds");
        benchmark::DoNotOptimize(archive.FileCount());
    }
    // The static Fixture may already exist and will not set the path again, so later benchmarks
    // depend on this.
    Data::DataPath = kept;
    for (int i = 0; i < files; ++i) std::remove((folder + "sounds/file" + std::to_string(i) + ".bin").c_str());
    ::rmdir((folder + "sounds").c_str());
    std::remove((folder + "sounds.dat").c_str());
    ::rmdir(folder.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * files);
}
// With linear listing, four times the files take about four times as long and the items per second
// stay level.
BENCHMARK(BM_ListLooseFiles)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
