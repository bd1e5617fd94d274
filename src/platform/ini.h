// Settings files in the Windows profile format. Section and key names match without regard to
// case, blanks around values are trimmed and one pair of surrounding quotes is removed. Every
// write goes to disk at once and keeps the file's other sections, keys and comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class IniFile {
public:
    // Reads the file when it exists; a missing file reads as empty.
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // A missing key or a value that is not a decimal int32 gives def.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    // Any non-zero integer is true.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    // Raise EFOpenError or EWriteError when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    int FindSection(const std::string& section) const;                  // line of "[section]", -1
    int FindKey(int sectionLine, const std::string& key) const;          // line of "key=", -1
    void Save() const;

    std::string path_;
    std::vector<std::string> lines_;
    bool byteOrderMark_ = false;  // the file began with the UTF-8 mark
};

}  // namespace Platform
