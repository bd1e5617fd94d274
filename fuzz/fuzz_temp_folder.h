// A folder of the run's own for the fuzzers whose readers take files: made under TMPDIR (or /tmp)
// at the first input and removed with everything in it when the run ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace FuzzSupport {

class TempFolder {
public:
    explicit TempFolder(const std::string& name) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/thornvale-fuzz-" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a slash at the end; /tmp/ itself where none could be made.
    std::string Path() const { return (path_.empty() ? std::string("/tmp") : path_) + "/"; }

private:
    std::string path_;
};

}  // namespace FuzzSupport
