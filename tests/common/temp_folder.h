// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace TestSupport {

// Owns one folder on disk for as long as the object lives; names given to the methods are relative
// to it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "thornvale-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp fills in the X's in place, so it needs a writable buffer ending in a zero.
        buffer.push_back(0);
        char* made = ::mkdtemp(buffer.data());
        path_ = std::string(made ? made : "/tmp") + "/";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, while the other object may still use it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends with '/'.
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(path_ + name); }
    // Replaces an existing file. The folder it goes into must exist already, since opening a
    // stream makes none.
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path_ + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteText(const std::string& name, const std::string& text) const {
        WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // A file that cannot be opened gives an empty result, just like an empty file.
    std::vector<uint8_t> ReadBytes(const std::string& name) const {
        std::ifstream in(path_ + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

}  // namespace TestSupport
