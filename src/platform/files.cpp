/*
 * Wraps the POSIX calls for listing, finding, renaming, deleting and flushing files. Failures come
 * back as false or an empty result, not as exceptions. Listing and name lookup sort what the
 * directory returns, so their results do not depend on its order.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/paths.h"

namespace Platform {

namespace {

// An empty folder stays empty, so that a name appended to it is relative to the current folder and
// not to the root.
std::string WithSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + '/';
}

bool Match(const char* n, const char* m) {
    // Iterative '*' matching with one back-track point: linear enough for file names.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*m == '*') {
            // The star first stands for nothing. On a later mismatch it takes one more character
            // and matching restarts behind it: "abab" against "*ab" matches the first "ab", runs
            // out of mask, then moves on until the last "ab" fits.
            star = m++;
            resume = n;
        } else if (*m == '?' || (*m && FoldCase(*m) == FoldCase(*n))) {
            ++m;
            ++n;
        } else if (star) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*m == '*') ++m;
    return *m == 0;
}

}  // namespace

std::vector<FileInfo> ListFolder(const std::string& folder) {
    std::vector<FileInfo> out;
    std::string base = WithSlash(folder.empty() ? std::string("./") : folder);
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return out;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        FileInfo info;
        if (!GetFileInfo(base + name, info)) continue;  // vanished or a dangling link
        out.push_back(std::move(info));
    }
    ::closedir(dir);
    // Byte order, so capitals come before small letters.
    std::sort(out.begin(), out.end(), [](const FileInfo& a, const FileInfo& b) { return a.Name < b.Name; });
    return out;
}

// Returns the name as stored, without the folder. The exact spelling wins; otherwise the first in
// byte order does: "data.txt" finds "DATA.txt" before "Data.txt".
std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    if (!IsPlainFileName(name)) return std::string();
    std::string base = WithSlash(folder);
    if (FileExists(base + name)) return name;
    // Names only: archives open members often, and only the candidates need a stat.
    std::vector<std::string> matches;
    if (DIR* dir = ::opendir(base.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (SameNameNoCase(e->d_name, name)) matches.push_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(matches.begin(), matches.end());
    for (const std::string& m : matches)
        if (FileExists(base + m)) return m;
    return std::string();
}

bool MatchesMask(const std::string& name, const std::string& mask) {
    // Handled apart because Match would demand a dot, and this mask must also accept names without
    // one.
    if (mask == "*.*") return true;
    return Match(name.c_str(), mask.c_str());
}

bool GetFileInfo(const std::string& path, FileInfo& info) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    // With its slash, "maps/" would end in an empty name; the root "/" is kept whole.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    info.Name = ExtractFileName(trimmed);
    info.IsFolder = S_ISDIR(st.st_mode);
    info.Size = info.IsFolder ? 0 : int64_t(st.st_size);
    info.ModifiedTime = int64_t(st.st_mtime);
    return true;
}

bool CreateFolder(const std::string& path) {
    if (path.empty()) return false;
    std::string p = ToForwardSlashes(path);
    // Makes each level in turn: "a/b/c" tries "a", "a/b", "a/b/c". Starting at 1 skips the empty
    // part before a leading slash.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        std::string part = p.substr(0, i);
        // EEXIST is accepted since another process may have made the folder after the check; the
        // final FolderExists catches a plain file of that name.
        if (!FolderExists(part) && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return FolderExists(p);
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// An existing target file is replaced in one step; a move to another file system fails.
bool RenameFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

namespace {

std::function<void(const std::string&, bool)>& FlushObserver() {
    static std::function<void(const std::string&, bool)> observer;
    return observer;
}

bool Flush(const std::string& path, bool folder) {
    // Told before the open, so the observer also sees attempts that fail.
    if (FlushObserver()) FlushObserver()(path, folder);
    // Folders cannot be opened for writing, and O_DIRECTORY refuses a path that is not one.
    int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_WRONLY) | O_CLOEXEC);
    // A file we may read but not write can still be flushed on this system.
    if (fd < 0 && !folder && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // EINVAL: the file system keeps nothing to flush for this kind of entry.
    const bool done = result == 0 || errno == EINVAL;
    ::close(fd);
    return done;
}

}  // namespace

bool FlushFile(const std::string& path) { return Flush(path, false); }
// Needed after a file is created or renamed, because fsync on the file alone need not save its
// folder entry.
bool FlushFolder(const std::string& path) { return Flush(path, true); }

void SetFlushObserver(std::function<void(const std::string& path, bool folder)> observer) {
    FlushObserver() = std::move(observer);
}

}  // namespace Platform
