/*
 * Holds a settings file as a list of raw lines and scans that list for each lookup, so comments,
 * blank lines and their order survive a write. A read goes from FindSection to FindKey and parses
 * the line found; a write changes or adds lines and then saves the whole list. The file is read
 * only in the constructor, so changes made to it on disk afterwards are replaced by the next
 * write.
 */
#include "platform/ini.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stream.h"

namespace Platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Text after the bracket is ignored: "[Video] ; main" names the section "Video". name is set only
// when the result is true.
bool IsSectionLine(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

bool IsKeyLine(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c". A ';' behind the
    // value stays part of it.
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    // Quotes come off after trimming, so blanks inside them are kept. The size check stops a lone
    // quote from counting as its own pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    if (!FileExists(path_)) return;
    MemoryStream file;
    file.LoadFromFile(path_);
    std::string text(file.Bytes().begin(), file.Bytes().end());
    // Editors may put the UTF-8 mark first: read past it, and keep it for the writes.
    size_t start = 0;
    if (text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
        start = kByteOrderMark.size();
        byteOrderMark_ = true;
    }
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        // A last line without a line end still counts, and a final line end adds no empty line:
        // "a\nb" and "a\nb\n" both give two lines.
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        start = nl + 1;
    }
}

int IniFile::FindSection(const std::string& section) const {
    std::string name;
    // With duplicate sections the first one wins, for reads and writes alike.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (IsSectionLine(lines_[i], name) && SameNameNoCase(name, section)) return int(i);
    return -1;
}

// sectionLine must be a line FindSection returned, not -1. The search ends at the next section
// header, and the first of several equal keys wins.
int IniFile::FindKey(int sectionLine, const std::string& key) const {
    std::string name, k, v;
    for (size_t i = size_t(sectionLine) + 1; i < lines_.size(); ++i) {
        if (IsSectionLine(lines_[i], name)) break;
        if (IsKeyLine(lines_[i], k, v) && SameNameNoCase(k, key)) return int(i);
    }
    return -1;
}

bool IniFile::SectionExists(const std::string& section) const { return FindSection(section) >= 0; }

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
    int s = FindSection(section);
    return s >= 0 && FindKey(s, key) >= 0;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    int s = FindSection(section);
    int k = s >= 0 ? FindKey(s, key) : -1;
    // Only a missing key gives def; a key with nothing behind the '=' gives an empty string.
    if (k < 0) return def;
    std::string name, value;
    IsKeyLine(lines_[size_t(k)], name, value);
    return value;
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
    std::string text = ReadString(section, key, std::string());
    if (text.empty()) return def;
    char* end = nullptr;
    // strtoll sets errno only on failure, so an older error has to be cleared first.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // A rest after the digits, as in "12px", rejects the whole value. The wider type lets
    // 2147483648 be seen as out of range instead of wrapping.
    if (errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) return def;
    return int32_t(v);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    // Words such as "true" are not integers and give def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    std::string line = key + "=" + value;
    int s = FindSection(section);
    if (s < 0) {
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.push_back(std::string());
        lines_.push_back("[" + section + "]");
        lines_.push_back(line);
    } else if (int k = FindKey(s, key); k >= 0) {
        lines_[size_t(k)] = line;
    } else {
        // After the section's last non-blank line.
        size_t at = size_t(s) + 1;
        std::string name;
        // For "[A]", "x=1", "", "[B]" the new key of A goes in at index 2, ahead of the blank line
        // that separates the sections. In an empty section it follows the header.
        for (size_t i = at; i < lines_.size() && !IsSectionLine(lines_[i], name); ++i)
            if (!Trim(lines_[i]).empty()) at = i + 1;
        lines_.insert(lines_.begin() + long(at), line);
    }
    Save();
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::Save() const {
    std::string text = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
    // Each line is written with CR LF, also when the file was read with bare LF.
    for (const auto& l : lines_) text += l + "\r\n";
    // Write beside it and swap in, so a failed write never leaves half a settings file.
    std::string temp = path_ + ".tmp";
    {
        // The inner block destroys the stream before the rename below moves the file.
        FileStream out(temp, FileMode::Create);
        out.WriteBuffer(text.data(), int64_t(text.size()));
    }
    if (!RenameFile(temp, path_)) {
        DeleteFile(temp);
        throw EWriteError();
    }
}

}  // namespace Platform
