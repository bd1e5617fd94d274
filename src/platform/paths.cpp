/*
 * Path handling works purely on the text of a path, except for the program folder and the
 * existence checks, which ask the system and turn a failure into "./" or false.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace Platform {

std::string GetProgramFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return "./";
        // readlink cuts a long path silently and adds no terminating zero, so only a count below
        // the buffer size proves the path whole; exactly 4096 bytes means another try with 8192.
        if (size_t(n) < buffer.size()) return ExtractFileDir(std::string(buffer.data(), size_t(n)));
        buffer.resize(buffer.size() * 2);
    }
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string ToForwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string ExtractFileName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileDir(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LowerCaseAscii(std::string text) {
    for (char& c : text) c = LowerCaseChar(c);
    return text;
}

int CompareNamesNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(FoldCase(*a));
        unsigned char y = static_cast<unsigned char>(FoldCase(*b));
        if (x != y) return x < y ? -1 : 1;
        // Both bytes are equal here, so one zero test ends both strings; a shorter name has
        // already returned -1, its zero being below any other byte.
        if (x == 0) return 0;
    }
}

// ".." anywhere in the name is refused, also inside a longer name: the safe side, by choice.
bool IsPlainFileName(const std::string& name) {
    // The explicit length 3 keeps the zero byte in the set, where a plain literal would end before
    // it.
    return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos && name != ".";
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace Platform
