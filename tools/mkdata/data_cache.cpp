/*
 * Keeps a finished DataSet on disk between runs, in one file named after a hash of the inputs that
 * shape it. The constructor picks the folder, hashes the inputs into key_ and opens a lock file;
 * if it returns early, Load and Store do nothing. Load takes the lock and, on a miss, returns with
 * it still held, so the same object has to call Store or be destroyed before other runs can go on.
 * Store writes the fields in exactly the order in which Load reads them through Reader, so the two
 * change together.
 */
#include "data_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "fonts/fonts.h"

namespace MkData {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMagic = 0x43444B4D;  // "MKDC"
// Goes into both the key and the file header, so raising it after a layout change turns every
// older file into a miss.
constexpr uint32_t kVersion = 1;

// A running 64-bit FNV-1a hash. The result depends on the order of the Add calls, so callers feed
// their inputs in a fixed order.
struct Hasher {
    uint64_t h = 0xCBF29CE484222325ull;
    void Add(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    }
    void Add(const std::string& s) {
        Add(s.data(), s.size());
        Add("", 1);  // the terminating NUL keeps "ab" + "c" apart from "a" + "bc"
    }
    void AddNumber(uint64_t v) { Add(&v, sizeof v); }
    // A file by its size and time: for big files that change only when they are rebuilt.
    void AddStamp(const fs::path& p) {
        // The error code keeps an unreadable path from throwing: file_size then returns the
        // all-ones value and last_write_time the smallest time, and those are hashed instead.
        std::error_code e;
        Add(p.string());
        AddNumber(uint64_t(fs::file_size(p, e)));
        auto t = fs::last_write_time(p, e);
        AddNumber(uint64_t(t.time_since_epoch().count()));
    }
    // Hashes only the file's name and bytes, not its folder or time, so the same data copied
    // elsewhere or checked out anew adds the same hash.
    void AddContents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        Add(p.filename().string());
        Add(all.str());
    }
};

// The iterator gives entries in no particular order; sorting makes the hash repeatable. A folder
// that cannot be opened gives an empty list.
std::vector<fs::path> FilesBelow(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code e;
    for (auto it = fs::recursive_directory_iterator(dir, e); !e && it != fs::recursive_directory_iterator(); it.increment(e))
        if (it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// The tool and every shared library it has mapped.
void AddLoadedCode(Hasher& h) {
    h.AddStamp(fs::read_symlink("/proc/self/exe"));
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> libraries;
    for (std::string line; std::getline(maps, line);) {
        // Anonymous mappings have no slash in their line, and the path runs from the first slash
        // to the end.
        size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so") != std::string::npos) libraries.push_back(line.substr(slash));
    }
    // A library is mapped in several segments, one line each, and load addresses may differ
    // between runs. Sorting and removing duplicates leaves each path once, in a stable order.
    std::sort(libraries.begin(), libraries.end());
    libraries.erase(std::unique(libraries.begin(), libraries.end()), libraries.end());
    for (const std::string& lib : libraries) h.AddStamp(lib);
}

// Writes the host's byte order, which Reader::Get32 reads back the same way.
void Put32(std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); }
void PutBytes(std::ofstream& o, const void* p, size_t n) {
    Put32(o, uint32_t(n));
    o.write(static_cast<const char*>(p), std::streamsize(n));
}

// Reads a cache file whose sizes are checked against what is left of it, so that a damaged file
// is only a miss.
struct Reader {
    std::ifstream in;
    uint64_t left = 0;
    explicit Reader(const fs::path& p) : in(p, std::ios::binary) {
        std::error_code e;
        // A file that is missing or cannot be opened counts as zero bytes, so the first Get32
        // fails and Load reports an ordinary miss.
        left = in ? uint64_t(fs::file_size(p, e)) : 0;
        if (e) left = 0;
    }
    bool Get32(uint32_t& v) {
        if (left < 4 || !in.read(reinterpret_cast<char*>(&v), 4)) return false;
        left -= 4;
        return true;
    }
    bool GetBytes(std::vector<uint8_t>& out) {
        uint32_t n;
        // The length is checked before the resize: with 10 bytes left, a damaged length of
        // 4000000000 is refused without allocating anything.
        if (!Get32(n) || n > left) return false;
        out.resize(n);
        left -= n;
        return n == 0 || bool(in.read(reinterpret_cast<char*>(out.data()), n));
    }
    bool GetString(std::string& s) {
        std::vector<uint8_t> b;
        if (!GetBytes(b)) return false;
        s.assign(b.begin(), b.end());
        return true;
    }
};

}  // namespace

DataCache::DataCache(const DataSet& set) {
    const char* env = std::getenv("THORNVALE_MKDATA_CACHE");
    if (env && std::string(env) == "off") return;
    std::error_code e;
    // An empty variable counts as unset and selects the folder beside the tool.
    fs::path folder = env && *env ? fs::path(env) : fs::read_symlink("/proc/self/exe", e).parent_path() / "mkdata-cache";
    fs::create_directories(folder, e);
    if (e) return;
    Hasher h;
    h.AddNumber(kVersion);
    AddLoadedCode(h);
    for (const fs::path& p : FilesBelow(set.sourceDir)) h.AddContents(p);
    for (const fs::path& p : FilesBelow(TrueTypeFolder())) h.AddStamp(p);
    char key[32];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(h.h));
    folder_ = folder.string();
    key_ = key;
    // One lock serves the whole folder, whatever the key, which also lets Store remove other sets
    // while no other run is reading them. O_CLOEXEC matters because a child program that inherited
    // the descriptor would keep the lock alive.
    lock_ = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    enabled_ = lock_ >= 0;
}

DataCache::~DataCache() {
    if (lock_ >= 0) ::close(lock_);  // also lets go of the lock
}

bool DataCache::Load(DataSet& set) {
    if (!enabled_) return false;
    // Held until Store when the set is not there: other runs wait instead of drawing it too.
    ::flock(lock_, LOCK_EX);
    Reader in(fs::path(folder_) / (key_ + ".set"));
    uint32_t magic = 0, version = 0, archives = 0;
    if (!in.Get32(magic) || magic != kMagic || !in.Get32(version) || version != kVersion || !in.Get32(archives))
        return false;
    // Filled aside and moved into set only after the whole file has passed, so a damaged file
    // leaves the caller's set untouched.
    DataSet loaded;
    for (uint32_t a = 0; a < archives; ++a) {
        std::string name;
        uint32_t members = 0;
        if (!in.GetString(name) || !in.Get32(members)) return false;
        // Creates the archive even when it has no members, so an empty one survives the round
        // trip.
        auto& archive = loaded.archives[name];
        for (uint32_t m = 0; m < members; ++m) {
            std::string member;
            Bytes bytes;
            if (!in.GetString(member) || !in.GetBytes(bytes)) return false;
            archive[member] = std::move(bytes);
        }
    }
    uint32_t loose = 0;
    if (!in.Get32(loose)) return false;
    for (uint32_t l = 0; l < loose; ++l) {
        std::string path;
        Bytes bytes;
        if (!in.GetString(path) || !in.GetBytes(bytes)) return false;
        loaded.looseFiles[path] = std::move(bytes);
    }
    // Anything after the last file means the file is not what this version wrote.
    if (in.left != 0) return false;
    set.archives = std::move(loaded.archives);
    set.looseFiles = std::move(loaded.looseFiles);
    ::flock(lock_, LOCK_UN);
    return true;
}

void DataCache::Store(const DataSet& set) {
    if (!enabled_) return;
    // Writing goes to the .part name, which Load never opens; a run killed halfway therefore
    // leaves no broken .set behind. Relies on the lock taken by Load, since runs with the same key
    // share this name.
    const fs::path folder(folder_), file = folder / (key_ + ".set"), part = folder / (key_ + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        // Magic, version, archive count, the archives, loose count, the loose files. An empty set
        // is thus four numbers, 16 bytes, and Load accepts it as a hit.
        Put32(out, kMagic);
        Put32(out, kVersion);
        Put32(out, uint32_t(set.archives.size()));
        for (const auto& [name, members] : set.archives) {
            PutBytes(out, name.data(), name.size());
            Put32(out, uint32_t(members.size()));
            for (const auto& [member, bytes] : members) {
                PutBytes(out, member.data(), member.size());
                PutBytes(out, bytes.data(), bytes.size());
            }
        }
        Put32(out, uint32_t(set.looseFiles.size()));
        for (const auto& [path, bytes] : set.looseFiles) {
            PutBytes(out, path.data(), path.size());
            PutBytes(out, bytes.data(), bytes.size());
        }
        if (!out) {
            std::error_code e;
            fs::remove(part, e);
            ::flock(lock_, LOCK_UN);
            return;
        }
    }
    std::error_code e;
    fs::rename(part, file, e);
    // Sets drawn by older builds only take room.
    for (const auto& entry : fs::directory_iterator(folder, e))
        if (entry.path().extension() == ".set" && entry.path() != file) fs::remove(entry.path(), e);
    ::flock(lock_, LOCK_UN);
}

}  // namespace MkData
