// "AUDL" audio lists: many sounds in one archive member, handed out as streams by numeric ID.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/audio_stream.h"

namespace Data {
class TArchive;
}

namespace Astreams {

constexpr uint8_t alTypeAX = 1;
constexpr uint8_t alTypeMP3 = 2;

class TAudioList {
public:
    struct TAudioListEntry {
        uint32_t ID = 0;
        uint32_t Offset = 0;  // from the end of the entry table
        uint32_t Size = 0;
        uint8_t Type = 0;
    };

    TAudioList() = default;
    ~TAudioList();
    TAudioList(const TAudioList&) = delete;
    TAudioList& operator=(const TAudioList&) = delete;

    // Opens the archive member and reads it; on failure the member stream is deleted.
    void Open(Data::TArchive& archive, const std::string& fileName, bool preload);
    // Takes the stream over (also when reading fails).
    void OpenFromStream(TStream* stream, bool preload);
    void Close();

    // Null for ID 0 or an ID not in the list. A preloading list gives its own shared stream; any
    // other list gives a new stream that the caller owns.
    TAudioStream* FindStream(uint32_t id);
    // As FindStream, but an unknown ID other than 0 raises.
    TAudioStream* GetStream(uint32_t id);
    TAudioStream* CreateStream(int index, bool preload);

    bool Preload() const { return Preload_; }
    int Count() const { return int(Entries_.size()); }
    const TAudioListEntry& Entry(int index) const { return Entries_[size_t(index)]; }
    // Index of the first entry with that ID, -1 when none.
    int IndexOf(uint32_t id) const;

private:
    std::unique_ptr<TStream> Stream_;
    bool Preload_ = false;
    int64_t DataStart_ = 0;
    std::vector<TAudioListEntry> Entries_;
    std::vector<std::unique_ptr<TAudioStream>> Streams_;
};

}  // namespace Astreams
