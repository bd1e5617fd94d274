// Writers of the archive forms, shared by the data tool and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Data {

using TMemberBytes = std::vector<uint8_t>;
using TMemberList = std::vector<std::pair<std::string, TMemberBytes>>;

// Raises EInvalidData for a member name that is empty, longer than 31 bytes, holds a separator
// or "..", or repeats another without regard to case.
void CheckMemberNames(const TMemberList& members);

// The plain ".dat" image: header, table (sorted by name, without regard to case), data.
TMemberBytes BuildDatImage(const TMemberList& members);
// Writes the image scrambled with the ".dat" file's own name and absolute positions.
void WriteDatArchive(const std::string& path, const TMemberList& members);
// One loose file, scrambled with its own name from position 0.
void WriteLooseFile(const std::string& path, const TMemberBytes& bytes);
// A folder archive: folder (ending with '/') is created and each member written as a loose file.
void WriteFolderArchive(const std::string& folder, const TMemberList& members);

}  // namespace Data
