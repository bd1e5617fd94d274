// Listing folders and finding files in them, also without regard to case on a file system that
// minds case.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// What the file system tells about one entry.
struct FileInfo {
    std::string Name;  // without folder
    bool IsFolder = false;
    int64_t Size = 0;
    int64_t ModifiedTime = 0;  // seconds since 1970
};

// The entries of a folder (without "." and ".."), sorted by name byte for byte so every machine
// sees one order; empty when the folder does not exist.
std::vector<FileInfo> ListFolder(const std::string& folder);

// The name of the regular file in folder whose name equals name without regard to case (A-Z
// folded): the exact spelling when it exists, else the first match in name order; "" when none
// or when name is not a plain file name.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

// Wildcard match with '*' and '?' without regard to case; "*.*" matches every name.
bool MatchesMask(const std::string& name, const std::string& mask);

// Facts about one path; false when it does not exist.
bool GetFileInfo(const std::string& path, FileInfo& info);

// Creates the folder (and missing parents); true when it exists afterwards.
bool CreateFolder(const std::string& path);
bool DeleteFile(const std::string& path);
// Replaces an existing target in one step.
bool RenameFile(const std::string& from, const std::string& to);

// Wait until what was written to the file, or the folder's entries (a file made or renamed in
// it), is on the disk, so that a crash of the system cannot undo it. False when it could not be
// done; a file system that keeps nothing to flush for it counts as done.
bool FlushFile(const std::string& path);
bool FlushFolder(const std::string& path);
// Tests: called with the path at every flush, before it is done; null stops it.
void SetFlushObserver(std::function<void(const std::string& path, bool folder)> observer);

}  // namespace Platform
