/*
 * Packs named members into a ".dat" image or writes them as loose files, checking the whole name
 * list before any output is made. BuildDatImage lays out the plain bytes in memory; the files
 * themselves are written through TCryptoStream, which scrambles them.
 */
#include "foundation/archive_writer.h"

#include <cstring>

#include "foundation/archive.h"
#include "foundation/scramble.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace Data {

void CheckMemberNames(const TMemberList& members) {
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string& name = members[i].first;
        CheckData(Platform::IsPlainFileName(name) && name.size() < size_t(DatNameSize));
        for (size_t j = 0; j < i; ++j) CheckData(!Platform::SameNameNoCase(name, members[j].first));
    }
}

TMemberBytes BuildDatImage(const TMemberList& members) {
    CheckMemberNames(members);
    std::vector<const std::pair<std::string, TMemberBytes>*> sorted;
    for (const auto& m : members) sorted.push_back(&m);
    // TArchive finds members with this same comparison, so the table has to follow it. Sorting
    // pointers leaves the members' bytes uncopied.
    SortPointers(sorted.data(), int(sorted.size()), [](auto* a, auto* b) {
        return Platform::CompareNamesNoCase(a->first.c_str(), b->first.c_str());
    });
    Platform::MemoryStream image;
    image.WriteValue<uint32_t>(DatSignature);
    image.WriteValue<int32_t>(int32_t(sorted.size()));
    // Reserved bytes that fill the header to DatHeaderSize: 4 + 4 + 8 = 16.
    image.WriteValue<uint64_t>(0);
    int64_t offset = 0;
    for (auto* m : sorted) {
        // Offsets count from the end of the table, so members of 10 and 5 bytes get 0 and 10. The
        // table holds signed 32-bit values, hence the limit on the running total.
        CheckData(offset + int64_t(m->second.size()) <= INT32_MAX);
        image.WriteValue<int32_t>(int32_t(offset));
        image.WriteValue<int32_t>(int32_t(m->second.size()));
        // Zero-filled, and CheckMemberNames allows 31 bytes at most, so a NUL always follows the
        // name, as the reader demands.
        char name[DatNameSize] = {};
        std::memcpy(name, m->first.data(), m->first.size());
        image.WriteBuffer(name, DatNameSize);
        offset += int64_t(m->second.size());
    }
    // The data must follow in table order, or the offsets would point at other members.
    for (auto* m : sorted) image.WriteBuffer(m->second.data(), int64_t(m->second.size()));
    return image.Bytes();
}

void WriteDatArchive(const std::string& path, const TMemberList& members) {
    TMemberBytes image = BuildDatImage(members);
    TCryptoStream out(path, Platform::FileMode::Create);
    out.WriteBuffer(image.data(), int64_t(image.size()));
}

void WriteLooseFile(const std::string& path, const TMemberBytes& bytes) {
    TCryptoStream out(path, Platform::FileMode::Create);
    out.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void WriteFolderArchive(const std::string& folder, const TMemberList& members) {
    CheckMemberNames(members);
    if (!Platform::CreateFolder(folder)) throw Platform::EFOpenError("Cannot create folder " + folder);
    std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const auto& [name, bytes] : members) WriteLooseFile(base + name, bytes);
}

}  // namespace Data
