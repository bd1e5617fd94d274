// The data folder and the data archives. An archive is one ".dat" file that packs many members,
// or a folder of loose files of the same name; a loose file overrides the member of its name.
// Every member and loose file is read through the scrambling stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/containers.h"
#include "foundation/sub_stream.h"

namespace Data {

// The data folder, ending with '/'; set by InitDataPath.
extern std::string DataPath;

// Reads "data.ini" (section "Main", key "DataPath") beside the program when it exists; a relative
// value is taken from ProgramFolder. Reseeds the cosmetic generator from the clock.
void InitDataPath();
void DoneDataPath();

bool FolderExists(const std::string& path);
// True for an empty path and for every path that does not begin with a separator.
bool IsRelativePath(const std::string& path);

// The ".dat" signature "DATA".
constexpr uint32_t DatSignature = 0x41544144;
constexpr int DatHeaderSize = 16;
constexpr int DatEntrySize = 40;
constexpr int DatNameSize = 32;

class TArchive {
public:
    // Stored in the ".dat" table as it is held here: 40 bytes.
    struct TFileEntry {
        int32_t Offset;  // from the data start; -1 for a loose file
        int32_t Size;    // -1 for a loose file
        char Name[DatNameSize];
    };
    static_assert(sizeof(TFileEntry) == DatEntrySize);

    enum : uint8_t { ModeAuto = 0, ModeFolder = 1, ModeDat = 2 };

    // name without extension ("globals"); mode 0 takes the ".dat" file when it exists, else the
    // folder. Raises EStreamError "Archive '%s' not found." when neither is there.
    explicit TArchive(const std::string& name, uint8_t mode = ModeAuto);
    TArchive(const TArchive&) = delete;
    TArchive& operator=(const TArchive&) = delete;

    // A new scrambling stream at the start of the member; the caller deletes it. Raises
    // EFOpenError "File not found in archive." (".dat" mode) or "Cannot open file %s" (folder).
    TCryptoStream* Open(const std::string& fileName);
    // A member's range is checked only here: a range outside the file raises EStreamError
    // "Invalid offset of substream." or "Invalid size of substream." for that member alone.
    TCryptoStream* OpenEntry(int index);
    // Entries made for loose files (offset and size -1) have no range in the ".dat" file.
    static bool IsLooseEntry(const TFileEntry& entry);

    int FileCount() const { return files_.Count(); }
    // Name of entry i of the table, sorted without regard to case.
    const char* GetFileName(int index) const { return files_[index].Name; }
    const TDynamicArray<TFileEntry>& Files() const { return files_; }

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    uint8_t Mode() const { return mode_; }
    int64_t DataStart() const { return dataStart_; }

private:
    void ReadFileTable();
    std::string LooseFolder() const { return DataPath + name_ + "/"; }

    std::string name_;
    std::string path_;
    uint8_t mode_;
    TDynamicArray<TFileEntry> files_;
    int64_t dataStart_ = 0;
    // The ".dat" file, open and mapped while the archive is: its members share the mapping.
    std::unique_ptr<TCryptoStream> file_;
};

int CompareFileEntries(const TArchive::TFileEntry& a, const TArchive::TFileEntry& b);

}  // namespace Data
