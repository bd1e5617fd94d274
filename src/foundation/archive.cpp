#include "foundation/archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "foundation/base.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/random.h"

namespace Data {

std::string DataPath;

void InitDataPath() {
    std::string ini = Base::ProgramFolder + "data.ini";
    if (Platform::FileExists(ini)) {
        std::string path = Platform::ToForwardSlashes(
            Platform::IniFile(ini).ReadString("Main", "DataPath", Base::ProgramFolder));
        Base::AddTrailingBackslash(path);
        if (IsRelativePath(path)) path = Base::ProgramFolder + path;
        DataPath = path;
    } else {
        DataPath = Base::ProgramFolder;
    }
    // The scrambling table is a constant of the format and needs no filling.
    Platform::RandomSeedFromClock();
}

void DoneDataPath() {}

bool FolderExists(const std::string& path) { return Platform::FolderExists(path); }

bool IsRelativePath(const std::string& path) { return path.empty() || (path[0] != '/' && path[0] != '\\'); }

int CompareFileEntries(const TArchive::TFileEntry& a, const TArchive::TFileEntry& b) {
    return Platform::CompareNamesNoCase(a.Name, b.Name);
}

TArchive::TArchive(const std::string& name, uint8_t mode) : name_(name), mode_(mode) {
    // A ".dat" or folder name holding ".." anywhere is refused, not only one that is "..": a
    // sound choice, kept on purpose, so that no name can lead out of the data folder.
    if (!Platform::IsPlainFileName(name)) throw Platform::EStreamError("Archive '" + name + "' not found.");
    std::string dat = DataPath + name + ".dat";
    if (mode_ == ModeAuto) mode_ = Platform::FileExists(dat) ? ModeDat : FolderExists(DataPath + name) ? ModeFolder : ModeDat;
    if (mode_ == ModeDat) {
        path_ = dat;
        if (!Platform::FileExists(path_)) throw Platform::EStreamError("Archive '" + name + "' not found.");
    } else {
        path_ = DataPath + name + "/";
        if (!FolderExists(path_)) throw Platform::EStreamError("Archive '" + name + "' not found.");
    }
    ReadFileTable();
}

void TArchive::ReadFileTable() {
    if (mode_ == ModeDat) {
        file_ = std::make_unique<TCryptoStream>(path_, Platform::FileMode::OpenRead);
        file_->MapForReading();
        TCryptoStream& stream = *file_;
        int64_t fileSize = stream.GetSize();
        uint32_t signature = stream.ReadValue<uint32_t>();
        int32_t count = stream.ReadValue<int32_t>();
        uint8_t reserved[8];
        stream.ReadBuffer(reserved, sizeof reserved);
        CheckData(signature == DatSignature);
        // The table must fit in the file before anything is allocated for it.
        CheckData(count >= 0 && int64_t(count) <= (fileSize - DatHeaderSize) / DatEntrySize);
        files_.SetLength(count);
        for (TFileEntry& e : files_) {
            e.Offset = stream.ReadValue<int32_t>();
            e.Size = stream.ReadValue<int32_t>();
            stream.ReadBuffer(e.Name, DatNameSize);
        }
        dataStart_ = stream.GetPosition();
        // Only the names are checked here. A member's range is checked when the member is
        // opened, so a damaged entry costs that member alone and every other stays readable.
        for (const TFileEntry& e : files_) CheckData(Base::HasNulWithin(e.Name, DatNameSize));
    }
    // The names listed so far, folded as the name comparison folds them: a folder of many loose
    // files is listed in linear time, not by comparing each file with every entry.
    auto folded = [](const char* name) {
        std::string key(name);
        for (char& c : key) c = Platform::FoldCase(c);
        return key;
    };
    std::unordered_set<std::string> listed;
    listed.reserve(size_t(files_.Count()));
    bool repeated = false;
    for (const TFileEntry& e : files_) repeated |= !listed.insert(folded(e.Name)).second;
    Base::EnumFiles(
        LooseFolder() + "*.*",
        [&](const std::string&, const Platform::FileInfo& info, void*) {
            // Loose files of 32 characters or more are left out of listings, by choice: the
            // listed name would be cut to 31 characters and open another file or none. Such a
            // file still opens under its full name as an override.
            if (info.Name.size() >= size_t(DatNameSize)) return;
            TFileEntry e{-1, -1, {}};
            Base::BoundedStrCopy(e.Name, info.Name.c_str(), DatNameSize);
            if (listed.insert(folded(e.Name)).second) files_.Add(e);
        },
        nullptr);
    // With every name once, every sort gives the same order: a plain sort then keeps the table
    // of members plus loose files (two sorted runs, the shared quicksort's slow case) fast. The
    // shared quicksort stays for tables that repeat a name, whose order among equals it decides.
    if (repeated)
        files_.Sort(CompareFileEntries);
    else
        std::sort(files_.begin(), files_.end(),
                  [](const TFileEntry& a, const TFileEntry& b) { return CompareFileEntries(a, b) < 0; });
}

TCryptoStream* TArchive::Open(const std::string& fileName) {
    if (!Platform::IsPlainFileName(fileName)) throw Platform::EFOpenError("Invalid file name '" + fileName + "'.");
    if (mode_ == ModeFolder) {
        std::string actual = Platform::FindFileNoCase(path_, fileName);
        if (actual.empty()) throw Platform::EFOpenError("Cannot open file " + path_ + fileName);
        return new TCryptoStream(path_ + actual, Platform::FileMode::OpenRead);
    }
    std::string loose = Platform::FindFileNoCase(LooseFolder(), fileName);
    if (!loose.empty()) return new TCryptoStream(LooseFolder() + loose, Platform::FileMode::OpenRead);
    TFileEntry key{0, 0, {}};
    Base::BoundedStrCopy(key.Name, fileName.c_str(), DatNameSize);
    int index;
    if (files_.Find(key, index, CompareFileEntries) && !IsLooseEntry(files_[index])) return OpenEntry(index);
    throw Platform::EFOpenError("File not found in archive.");
}

bool TArchive::IsLooseEntry(const TFileEntry& e) { return e.Offset == -1 && e.Size == -1; }

TCryptoStream* TArchive::OpenEntry(int index) {
    const TFileEntry& e = files_[index];
    // Entries of loose files have no range in the ".dat" file.
    if (mode_ != ModeDat || IsLooseEntry(e)) throw Platform::EFOpenError("File not found in archive.");
    // The range is checked here, before anything is read or allocated from it: the sub-stream
    // refuses "Invalid offset of substream." or "Invalid size of substream." (in 64 bits, so a
    // damaged entry cannot wrap past the check).
    if (e.Offset < 0) throw Platform::EStreamError("Invalid offset of substream.");
    return file_->ShareRange(dataStart_ + e.Offset, e.Size);
}

void TDataObject::LoadFromArchive(TArchive& archive, const std::string& fileName) {
    std::unique_ptr<TCryptoStream> stream(archive.Open(fileName));
    LoadFromStream(*stream);
}

}  // namespace Data
