// The whole sample data set, written by the data tool once per build of the tool for every test
// program of the build: ctest runs each test case in a process of its own, and the set takes
// seconds to write. The first process that needs it writes it under a lock; the others wait for
// it. Each process gets a copy of its own, which its tests may change as they like.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "temp_folder.h"

namespace TestSupport {

namespace SampleDataDetail {

inline std::string Tool() {
    const char* tool = std::getenv("THORNVALE_MKDATA");
    return tool ? tool : "mkdata";
}

// The tool's build: a rebuilt tool writes a new set.
inline std::string ToolStamp(const std::string& tool) {
    struct stat info {};
    if (::stat(tool.c_str(), &info) != 0) return "unknown";
    return std::to_string(info.st_size) + "-" + std::to_string(info.st_mtim.tv_sec) + "-" +
           std::to_string(info.st_mtim.tv_nsec);
}

inline std::string Write(bool folders) {
    namespace fs = std::filesystem;
    const std::string tool = Tool();
    const fs::path root = fs::path(THORNVALE_BINARY_DIR) / "sample-data";
    const std::string name = ToolStamp(tool) + (folders ? "-folders" : "");
    const fs::path done = root / name;
    std::error_code ignored;
    fs::create_directories(root, ignored);
    if (fs::exists(done / ".complete")) return done.string() + "/";
    const int lock = ::open((root / "lock").c_str(), O_RDWR | O_CREAT, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock the sample data");
    if (!fs::exists(done / ".complete")) {
        // Sets of earlier builds of the tool go; this one is written aside and moved in whole.
        for (const auto& entry : fs::directory_iterator(root, ignored)) {
            const std::string other = entry.path().filename().string();
            const bool otherFolders = other.size() > 8 && other.compare(other.size() - 8, 8, "-folders") == 0;
            if (entry.is_directory() && other != name && otherFolders == folders) fs::remove_all(entry.path(), ignored);
        }
        const fs::path scratch = root / (name + ".writing");
        fs::remove_all(scratch, ignored);
        const std::string command = "'" + tool + "' all '" + scratch.string() + "/'" + (folders ? " --folders" : "") +
                                    " >/dev/null";
        if (std::system(command.c_str()) != 0) {
            ::close(lock);
            throw std::runtime_error("mkdata all failed");
        }
        ::close(::open((scratch / ".complete").c_str(), O_WRONLY | O_CREAT, 0644));
        fs::rename(scratch, done);
    }
    ::close(lock);
    return done.string() + "/";
}

// This process's copy of a written set.
struct SampleDataCopy {
    explicit SampleDataCopy(bool folders) {
        std::filesystem::copy(SampleDataDetail::Write(folders), folder.Path(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(folder / ".complete");
    }
    TempFolder folder;
};

}  // namespace SampleDataDetail

// The folder (ending with '/') that holds the set: ".dat" archives, or loose-file folders.
inline const std::string& SampleDataFolder(bool asFolders = false) {
    if (asFolders) {
        static const SampleDataDetail::SampleDataCopy folders(true);
        return folders.folder.Path();
    }
    static const SampleDataDetail::SampleDataCopy archives(false);
    return archives.folder.Path();
}

}  // namespace TestSupport
