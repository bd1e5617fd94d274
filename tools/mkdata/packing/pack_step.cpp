// The last step of `mkdata all`: the collected members become scrambled archives, the files
// beside them are written as they are, and a "data.ini" is added when no step wrote one.
#include <cstdio>
#include <stdexcept>

#include "foundation/archive_writer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stream.h"
#include "registry.h"

namespace MkData {

namespace {

// Paths below the output folder only.
void CheckRelativePath(const std::string& path) {
    if (path.empty() || Platform::IsAbsolutePath(path) || path.find("..") != std::string::npos ||
        path.find('\\') != std::string::npos || path.back() == '/')
        throw std::runtime_error("bad output path '" + path + "'");
}

void WriteArchives(DataSet& set) {
    if (!Platform::CreateFolder(set.outDir)) throw std::runtime_error("cannot create " + set.outDir);
    // Start-up opens all four archives, even one that no step has filled yet.
    for (const char* name : {"globals", "graphics", "scenario", "sounds"}) set.archives[name];
    for (const auto& [name, files] : set.archives) {
        Data::TMemberList members(files.begin(), files.end());
        if (set.asFolders) {
            Data::WriteFolderArchive(set.outDir + name + "/", members);
            // A ".dat" of the same name would win over the folder.
            Platform::DeleteFile(set.outDir + name + ".dat");
        } else {
            // Loose files of an old folder archive would override the new members.
            if (Platform::FolderExists(set.outDir + name))
                throw std::runtime_error(set.outDir + name + "/ would override members of " + name +
                                         ".dat; remove it first");
            Data::WriteDatArchive(set.outDir + name + ".dat", members);
        }
        std::printf("mkdata:   %s: %zu members\n", name.c_str(), members.size());
    }
    if (!set.looseFiles.count("data.ini")) {
        std::string ini = "; Where the game finds its data, relative to this file's folder\r\n[Main]\r\nDataPath=.\r\n";
        set.AddLoose("data.ini", Bytes(ini.begin(), ini.end()));
    }
    for (const auto& [path, bytes] : set.looseFiles) {
        CheckRelativePath(path);
        std::string full = set.outDir + path;
        std::string folder = Platform::ExtractFileDir(full);
        if (!folder.empty() && !Platform::CreateFolder(folder)) throw std::runtime_error("cannot create " + folder);
        Platform::MemoryStream(bytes).SaveToFile(full);
    }
}

}  // namespace

MKDATA_STEP(1000, "archives", WriteArchives);

}  // namespace MkData
