// `mkdata pack`, `list` and `unpack`: archives made and read through the game's own writer and
// reader, so what the tool shows is what the game sees.
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "archive_commands.h"
#include "foundation/archive.h"
#include "foundation/archive_writer.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stream.h"
#include "registry.h"

namespace MkData {

namespace {

// Callers add their own slash or take the last part of the path, so trailing ones must go first. A
// lone "/" is kept, as stripping it would turn the root into an empty path.
std::string StripSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The plain member files of a folder, by name; sub-folders are not members.
Data::TMemberList ReadPlainFolder(const std::string& folder) {
    if (!Platform::FolderExists(folder)) throw std::runtime_error("no folder " + folder);
    Data::TMemberList members;
    for (const auto& info : Platform::ListFolder(folder)) {
        if (info.IsFolder) {
            std::fprintf(stderr, "mkdata: skipping folder %s\n", info.Name.c_str());
            continue;
        }
        Platform::MemoryStream file;
        file.LoadFromFile(folder + "/" + info.Name);
        members.emplace_back(info.Name, file.Bytes());
    }
    return members;
}

int Pack(const std::vector<std::string>& args) {
    // The option counts only as the first argument; it moves SRCDIR and OUT one place along, so
    // exactly two or three arguments pass the check.
    bool folder = !args.empty() && args[0] == "--folder";
    size_t first = folder ? 1 : 0;
    if (args.size() != first + 2) throw std::runtime_error("usage: mkdata pack [--folder] SRCDIR OUT");
    // All members are read into memory before any output folder is made, so a missing SRCDIR
    // leaves nothing behind.
    Data::TMemberList members = ReadPlainFolder(StripSlash(args[first]));
    std::string out = args[first + 1];
    std::string parent = Platform::ExtractFileDir(StripSlash(out));
    if (!parent.empty() && !Platform::CreateFolder(parent)) throw std::runtime_error("cannot create " + parent);
    if (folder)
        Data::WriteFolderArchive(StripSlash(out) + "/", members);
    else
        Data::WriteDatArchive(out, members);
    std::printf("mkdata: %zu members packed into %s\n", members.size(), out.c_str());
    return 0;
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 1) throw std::runtime_error("usage: mkdata list ARCHIVE");
    auto archive = OpenArchive(args[0]);
    for (int i = 0; i < archive->FileCount(); ++i) {
        const auto& e = archive->Files()[i];
        // A negative offset marks a member with no place inside a .dat file; "loose" is printed
        // where the size would stand.
        if (e.Offset < 0)
            std::printf("%10s  %s\n", "loose", e.Name);
        else
            std::printf("%10d  %s\n", e.Size, e.Name);
    }
    return 0;
}

int Unpack(const std::vector<std::string>& args) {
    if (args.size() != 2) throw std::runtime_error("usage: mkdata unpack ARCHIVE OUTDIR");
    // Opened before OUTDIR is created, so an archive that fails to open by throwing leaves no
    // empty folder.
    auto archive = OpenArchive(args[0]);
    std::string out = StripSlash(args[1]) + "/";
    if (!Platform::CreateFolder(out)) throw std::runtime_error("cannot create " + out);
    for (int i = 0; i < archive->FileCount(); ++i) {
        std::string name = archive->GetFileName(i);
        // The caller owns the stream that Open returns; the unique_ptr frees it after each member,
        // also when a read or write throws.
        std::unique_ptr<Data::TCryptoStream> member(archive->Open(name));
        Platform::MemoryStream plain;
        plain.LoadFromStream(*member);
        plain.SaveToFile(out + name);
    }
    std::printf("mkdata: %d members unpacked into %s\n", archive->FileCount(), out.c_str());
    return 0;
}

}  // namespace

std::unique_ptr<Data::TArchive> OpenArchive(const std::string& argument) {
    std::string path = StripSlash(argument);
    std::string name = Platform::ExtractFileName(path);
    uint8_t mode = Data::TArchive::ModeFolder;
    // The length test keeps substr from starting before the name and leaves a bare ".dat" as a
    // folder name. "maps/Graphics.DAT" passes and gives the name "Graphics" in .dat mode.
    if (name.size() > 4 && Platform::SameNameNoCase(name.substr(name.size() - 4), ".dat")) {
        name.resize(name.size() - 4);
        mode = Data::TArchive::ModeDat;
    }
    // The archive is handed a bare name without its folder, so the data path has to be set before
    // it is constructed. The path is shared by the whole program: opening a second archive
    // elsewhere moves it for the first one too.
    Data::DataPath = Platform::ExtractFileDir(path);
    if (Data::DataPath.empty()) Data::DataPath = "./";
    return std::make_unique<Data::TArchive>(name, mode);
}

// Each line defines a static object that adds its command before main looks it up. The object's
// name is made from the source line number, so two registrations cannot share a line.
MKDATA_COMMAND("pack", "[--folder] SRCDIR OUT",
               "scramble the plain files of SRCDIR into the archive OUT.dat (or, with --folder, the loose-file folder OUT)",
               Pack);
MKDATA_COMMAND("list", "ARCHIVE", "list the members of a .dat file or archive folder as the game sees them", List);
MKDATA_COMMAND("unpack", "ARCHIVE OUTDIR", "write every member of an archive, unscrambled, into OUTDIR", Unpack);

}  // namespace MkData
