// Paths and names. Paths use '/'; a leading '/' makes a path absolute. Archive member and loose
// file names are compared without regard to case, folding A to Z only (never the locale).
#pragma once

#include <string>

namespace Platform {

// The folder of the running executable, ending with '/'.
std::string GetProgramFolder();

bool IsAbsolutePath(const std::string& path);
// Backslashes of Windows-style settings values become separators.
std::string ToForwardSlashes(std::string path);
// The part after the last '/'.
std::string ExtractFileName(const std::string& path);
// The part up to and including the last '/' (empty when there is none).
std::string ExtractFileDir(const std::string& path);

inline char FoldCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
inline char LowerCaseChar(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
std::string LowerCaseAscii(std::string text);
// Byte-wise comparison of unsigned bytes after folding a-z to A-Z, up to the terminating zero.
int CompareNamesNoCase(const char* a, const char* b);
inline bool SameNameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareNamesNoCase(a.c_str(), b.c_str()) == 0;
}

// A name that stays inside its folder: not empty, no separator, no "..", no byte 0.
bool IsPlainFileName(const std::string& name);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

}  // namespace Platform
