// The saved games in the save folder as the save and load pages list them: which file names are
// saves and the slot each stands for, the headers read through the scrambling stream (a file
// that is not a readable save is left out without a word), the lowest free slot, the order
// newest first, and the date text of a save.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/containers.h"
#include "session/save_header.h"

namespace Main {

constexpr int kSaveSlots = 100;
constexpr const char* kSaveExtension = ".sav";

struct TSaveGame {
    TSaveHeader Header;
    std::string FileName;  // with extension, without folder
    uint8_t MissionStart = 0;
    int32_t Slot = 0;
    int64_t FileTime = 0;  // last write, seconds since 1970
};

// The slot of a save's file name, judged without its extension and without regard to case: two
// decimal digits give their value; "auto" and two more characters the value of those two (0
// when they are not a number); "autosave" 0. -1: not a save name, or a negative number.
int32_t SaveSlotOfName(const std::string& fileName);

// Rebuilds list from every "*.sav" file of the folder that reads as a save, newest first;
// firstFreeSlot becomes the lowest slot 0 to 99 no listed save has, -1 when all are taken. The
// temporary file a crash left of a save is removed.
void ScanSaveFolder(const std::string& folder, Data::TObjectList<TSaveGame>& list, int32_t& firstFreeSlot);

// A file time as the list shows it: the local date and time in the United States style,
// "3/7/2024  4:05:09 PM".
std::string SaveTimeText(int64_t fileTime);

}  // namespace Main
