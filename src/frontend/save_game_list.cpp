/*
 * Turns the files of the save folder into the list behind the save and load pages. A scan goes
 * through the folder twice, first for leftover temporary files and then for saves. A name has to
 * yield a slot before its file is opened, and the header must load before an entry joins the list.
 * The free slot is worked out from the finished list, so a file that could not be read does not
 * hold its slot. Nothing is kept between calls except what the caller passes in.
 */
#include "frontend/save_game_list.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include "foundation/base.h"
#include "foundation/sub_stream.h"
#include "foundation/tokens.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace Main {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one file's header; false for anything that is not a readable save.
bool ReadSave(const std::string& path, const Platform::FileInfo& info, TSaveGame& save) {
    try {
        Data::TCryptoStream stream(path, Platform::FileMode::OpenRead);
        save.Header.LoadFromStream(stream);
    } catch (const std::exception&) {
        return false;
    }
    save.FileName = info.Name;
    // Any value but 0 becomes 1, the value IsAutoSaveRow compares with.
    save.MissionStart = save.Header.MissionStart != 0 ? 1 : 0;
    save.FileTime = info.ModifiedTime;
    return true;
}

}  // namespace

int32_t SaveSlotOfName(const std::string& fileName) {
    const std::string title = Platform::LowerCaseAscii(Base::ExtractFileTitle(fileName));
    if (title.size() == 2 && IsDigit(title[0]) && IsDigit(title[1])) return (title[0] - '0') * 10 + (title[1] - '0');
    if (title == "autosave") return 0;
    // "auto07" gives 7, "autoxy" 0 and "auto-3" -1. "autosave" is longer than six characters and
    // needs its own test above.
    if (title.size() == 6 && title.compare(0, 4, "auto") == 0) {
        int32_t value = 0;
        try {
            value = Data::StrToInt(title.substr(4));
        } catch (const Platform::Exception&) {
            return 0;
        }
        return value < 0 ? -1 : value;
    }
    return -1;
}

void ScanSaveFolder(const std::string& folder, Data::TObjectList<TSaveGame>& list, int32_t& firstFreeSlot) {
    list.Clear();
    // A save cut short by a crash leaves its temporary file beside the slot: no use to anyone.
    std::vector<std::string> stale;
    Base::EnumFiles(
        folder + "*" + kSaveExtension + kSaveTemporaryExtension,
        [&stale](const std::string& path, const Platform::FileInfo& info, void*) {
            const std::string name = info.Name.substr(0, info.Name.size() - std::strlen(kSaveTemporaryExtension));
            if (SaveSlotOfName(name) >= 0) stale.push_back(path);
        },
        nullptr);
    // The files are deleted after the walk has ended, so the folder does not change while it is
    // being read.
    for (const std::string& path : stale) Platform::DeleteFile(path);
    Base::EnumFiles(
        folder + "*" + kSaveExtension,
        [&list](const std::string& path, const Platform::FileInfo& info, void*) {
            const int32_t slot = SaveSlotOfName(info.Name);
            if (slot < 0) return;
            auto save = std::make_unique<TSaveGame>();
            if (!ReadSave(path, info, *save)) return;
            save->Slot = slot;
            list.Add(save.release());
        },
        nullptr);
    // Two names can stand for one slot, such as "07.sav" and "auto07.sav"; both are listed and the
    // slot is marked once.
    bool taken[kSaveSlots] = {};
    for (const TSaveGame* save : list)
        if (save->Slot >= 0 && save->Slot < kSaveSlots) taken[save->Slot] = true;
    firstFreeSlot = -1;
    for (int slot = 0; slot < kSaveSlots && firstFreeSlot < 0; ++slot)
        if (!taken[slot]) firstFreeSlot = slot;
    // Newest first; saves of the same time by name, so the list looks the same every time.
    std::sort(list.begin(), list.end(), [](const TSaveGame* a, const TSaveGame* b) {
        if (a->FileTime != b->FileTime) return a->FileTime > b->FileTime;
        return a->FileName < b->FileName;
    });
}

std::string SaveTimeText(int64_t fileTime) {
    const std::time_t t = std::time_t(fileTime);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    // Hours 0 and 12 both become 12, and 13 becomes 1; AM or PM is told from the full hour.
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d  %d:%02d:%02d %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, hour, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

}  // namespace Main
