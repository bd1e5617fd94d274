#include "sound/audio_list.h"

#include <algorithm>

#include "foundation/archive.h"
#include "foundation/data_object.h"
#include "foundation/sub_stream.h"
#include "sound/ax_stream.h"
#include "sound/mp3_stream.h"
#include "sound/wav_stream.h"

namespace Astreams {

namespace {

constexpr uint32_t kSignature = 0x4C445541;  // "AUDL"
constexpr int kEntrySize = 16;

}  // namespace

TAudioList::~TAudioList() { Close(); }

void TAudioList::Open(Data::TArchive& archive, const std::string& fileName, bool preload) {
    // OpenFromStream owns the stream from here, also when it fails.
    OpenFromStream(archive.Open(fileName), preload);
}

void TAudioList::OpenFromStream(TStream* stream, bool preload) {
    std::unique_ptr<TStream> owned(stream);
    Close();
    try {
        Stream_ = std::move(owned);
        Preload_ = preload;
        TStream& s = *Stream_;
        Data::CheckData(s.ReadValue<uint32_t>() == kSignature);
        int32_t count = s.ReadValue<int32_t>();
        // The count comes from the file: the table must fit in what the stream holds.
        Data::CheckData(count >= 0 && int64_t(count) * kEntrySize <= s.Remaining());
        Entries_.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            TAudioListEntry& e = Entries_[size_t(i)];
            e.ID = s.ReadValue<uint32_t>();
            e.Offset = s.ReadValue<uint32_t>();
            e.Size = s.ReadValue<uint32_t>();
            e.Type = s.ReadValue<uint8_t>();
            uint8_t pad[3];
            s.ReadBuffer(pad, 3);
            Data::CheckData(i == 0 || e.ID >= Entries_[size_t(i) - 1].ID);
            Data::CheckData(e.Type == alTypeAX || e.Type == alTypeMP3);
        }
        DataStart_ = s.GetPosition();
        if (preload) {
            for (int i = 0; i < count; ++i) Streams_.emplace_back(CreateStream(i, true));
            Stream_.reset();
        }
    } catch (...) {
        Close();
        throw;
    }
}

void TAudioList::Close() {
    Entries_.clear();
    Streams_.clear();
    Stream_.reset();
    Preload_ = false;
    DataStart_ = 0;
}

int TAudioList::IndexOf(uint32_t id) const {
    auto it = std::lower_bound(Entries_.begin(), Entries_.end(), id,
                               [](const TAudioListEntry& e, uint32_t key) { return e.ID < key; });
    if (it == Entries_.end() || it->ID != id) return -1;
    return int(it - Entries_.begin());
}

TAudioStream* TAudioList::FindStream(uint32_t id) {
    if (id == 0) return nullptr;
    int index = IndexOf(id);
    if (index < 0) return nullptr;
    if (Preload_) return size_t(index) < Streams_.size() ? Streams_[size_t(index)].get() : nullptr;
    return CreateStream(index, false);
}

TAudioStream* TAudioList::GetStream(uint32_t id) {
    if (id == 0) return nullptr;
    if (IndexOf(id) < 0)
        throw Platform::Exception("Audio stream with given ID not found (" + std::to_string(int32_t(id)) + ").");
    return FindStream(id);
}

TAudioStream* TAudioList::CreateStream(int index, bool preload) {
    if (index < 0 || index >= Count() || !Stream_) Data::RaiseInvalidData();
    const TAudioListEntry& e = Entries_[size_t(index)];
    // Offsets and sizes are 32-bit unsigned values from the file: add them in 64 bits.
    int64_t offset = DataStart_ + int64_t(e.Offset);
    int64_t size = int64_t(e.Size);
    // An entry whose range leaves the list is the sub-stream's error, checked before anything
    // is read or allocated; lists held in memory answer alike.
    if (offset > Stream_->GetSize()) throw Platform::EStreamError("Invalid offset of substream.");
    if (size > Stream_->GetSize() - offset) throw Platform::EStreamError("Invalid size of substream.");
    std::unique_ptr<TStream> sub;
    if (auto* parent = dynamic_cast<Data::TSubStream*>(Stream_.get()))
        sub.reset(parent->CreateSubStream(offset, size));
    else {
        // A list read from a plain stream (in memory): the entry gets a copy of its bytes.
        auto copy = std::make_unique<Platform::MemoryStream>();
        copy->Bytes().resize(size_t(size));
        Stream_->SetPosition(offset);
        Stream_->ReadBuffer(copy->Bytes().data(), size);
        sub = std::move(copy);
    }
    std::unique_ptr<TAudioStream> stream;
    if (e.Type == alTypeAX)
        stream = std::make_unique<TAXStream>();
    else if (e.Type == alTypeMP3)
        stream = std::make_unique<Mp3::TMP3Stream>();
    else
        stream = std::make_unique<TWAVStream>();
    stream->Open(sub.release(), afRead | (preload ? axWholeData : 0), TAudioFormat{});
    return stream.release();
}

}  // namespace Astreams
