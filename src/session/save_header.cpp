/*
 * Reads and writes the save header field by field, so the file layout does not depend on how the
 * compiler pads the struct. Both methods must keep the same order and sizes: 4 + 4 + 128 + 4 + 4 +
 * 1 + 1 + 26000 + 2 = 26148 bytes.
 */
#include "session/save_header.h"

#include "foundation/base.h"
#include "foundation/data_object.h"

namespace Main {

namespace {
constexpr int kPaddingBytes = 2;
}

void TSaveHeader::LoadFromStream(Platform::Stream& stream) {
    Signature = stream.ReadValue<uint32_t>();
    // Checked first, so a foreign file is rejected before its other fields are read.
    Data::CheckData(Signature == kSaveSignature);
    Mission = stream.ReadValue<int32_t>();
    stream.ReadBuffer(ScenarioName, kSaveTitleSize);
    Data::CheckData(Base::HasNulWithin(ScenarioName, kSaveTitleSize));
    Round = stream.ReadValue<int32_t>();
    Gold = stream.ReadValue<int32_t>();
    MissionStart = stream.ReadValue<uint8_t>();
    Transfer = stream.ReadValue<uint8_t>();
    stream.ReadBuffer(Thumbnail, kThumbnailBytes);
    // Read and dropped, which leaves the stream at the data behind the header.
    uint8_t padding[kPaddingBytes];
    stream.ReadBuffer(padding, kPaddingBytes);
}

void TSaveHeader::SaveToStream(Platform::Stream& stream) const {
    stream.WriteValue<uint32_t>(Signature);
    stream.WriteValue<int32_t>(Mission);
    stream.WriteBuffer(ScenarioName, kSaveTitleSize);
    stream.WriteValue<int32_t>(Round);
    stream.WriteValue<int32_t>(Gold);
    stream.WriteValue<uint8_t>(MissionStart);
    stream.WriteValue<uint8_t>(Transfer);
    stream.WriteBuffer(Thumbnail, kThumbnailBytes);
    const uint8_t padding[kPaddingBytes] = {};
    stream.WriteBuffer(padding, kPaddingBytes);
}

}  // namespace Main
