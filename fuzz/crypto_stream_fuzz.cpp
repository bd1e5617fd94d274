// Sub-ranges, nested sub-streams and seeks of the scrambling stream with hostile offsets and
// sizes. Input: three int64 words (offset, size, inner offset) and an inner size, then the file.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../tests/common/temp_folder.h"
#include "foundation/archive_writer.h"
#include "foundation/sub_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TestSupport::TempFolder temp;
    static const std::string path = temp.Path() + "member.bin";
    int64_t words[4] = {};
    size_t head = std::min(size, sizeof words);
    std::memcpy(words, data, head);
    Data::WriteLooseFile(path, std::vector<uint8_t>(data + head, data + size));
    try {
        Data::TCryptoStream range(path, words[0], words[1]);
        std::unique_ptr<Data::TSubStream> inner(range.CreateSubStream(words[2], words[3]));
        uint8_t buffer[512];
        for (Data::TSubStream* s : {static_cast<Data::TSubStream*>(&range), inner.get()}) {
            s->Seek(words[2] % 4096, Platform::SeekOrigin::Current);
            s->Read(buffer, sizeof buffer);
            s->Seek(-(words[3] % 4096), Platform::SeekOrigin::End);
            s->Read(buffer, sizeof buffer);
        }
    } catch (const Platform::Exception&) {
    }
    return 0;
}
