// The definition side of the sample data: the tables and texts kept under data/, checked with the
// game's own readers and converted to the bytes the game reads.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "registry.h"

namespace MkData {

// A UTF-8 source text as the game reads it: code page 1250 with CR LF line ends. Raises when the
// text holds a character that the code page lacks.
Bytes ToTableBytes(const std::string& utf8, const std::string& fileName);
std::string ReadSourceFile(const std::string& path);

// What the tables ask of the other files of the set, so that the picture, sound and font steps
// write exactly the IDs and files the tables name.
struct DefinitionNeeds {
    std::vector<std::string> index;  // the 18 names of "default.txt"
    std::set<int32_t> menuSprites, interfaceSprites, windowPictures, unitSprites, spellSprites;
    std::set<int32_t> effectSounds, music;
    std::vector<std::pair<int32_t, std::string>> fonts;  // ID, file name
    std::vector<std::string> videos;                     // the nine video file names, by use
    int32_t badgeCellWidth = 0, badgeCellHeight = 0;
};

// Reads, checks and converts every table of data/ and adds them to the globals archive.
DefinitionNeeds AddDefinitionTables(DataSet& set);
// The needs of the set's tables, read back from the globals archive of the set.
DefinitionNeeds ReadDefinitionNeeds(const DataSet& set);

}  // namespace MkData
