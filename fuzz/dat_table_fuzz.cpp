// The ".dat" table reader on hostile images: the input is the plain image, scrambled into a
// file the way the packer writes it, then opened and every member read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../tests/common/temp_folder.h"
#include "foundation/archive.h"
#include "foundation/archive_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TestSupport::TempFolder temp;
    static const std::string folder = temp.Path();
    Data::DataPath = folder;
    Data::WriteLooseFile(folder + "fuzz.dat", std::vector<uint8_t>(data, data + size));
    try {
        Data::TArchive archive("fuzz", Data::TArchive::ModeDat);
        for (int i = 0; i < archive.FileCount(); ++i) {
            std::unique_ptr<Data::TCryptoStream> member(archive.Open(archive.GetFileName(i)));
            std::vector<uint8_t> bytes(size_t(member->GetSize()));
            member->ReadBuffer(bytes.data(), int64_t(bytes.size()));
        }
    } catch (const Platform::Exception&) {
    }
    return 0;
}
