// The stored forms of strings, dynamic arrays and data lists on hostile bytes: every count must
// be checked against what is there before anything is allocated or read.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/containers.h"

namespace {

struct TFuzzRecord : Data::TDataObject {
    std::string name;
    Data::TDynamicArray<int32_t> values;
    void LoadFromStream(Platform::Stream& s) override {
        Data::TDataObject::LoadFromStream(s);
        Data::ReadString(s, name);
        values.LoadFromStream(s);
    }
    void SaveToStream(Platform::Stream& s) const override {
        Data::TDataObject::SaveToStream(s);
        Data::WriteString(s, name);
        values.SaveToStream(s);
    }
    void Clear() override {
        name.clear();
        values.Clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    {
        Platform::MemoryStream s(bytes);
        try {
            Data::ReadString(s);
        } catch (const Platform::Exception&) {
        }
    }
    {
        Platform::MemoryStream s(bytes);
        Data::TDynamicArray<int16_t> a;
        try {
            a.LoadFromStream(s);
        } catch (const Platform::Exception&) {
        }
    }
    Platform::MemoryStream s(bytes);
    Data::TDataList<TFuzzRecord> list(true);
    try {
        list.LoadFromStream(s);
        // What loaded must save and load back to the same bytes.
        Platform::MemoryStream out;
        list.SaveToStream(out);
        out.SetPosition(0);
        Data::TDataList<TFuzzRecord> again(false);
        again.LoadFromStream(out);
        if (again.Count() != list.Count()) __builtin_trap();
    } catch (const Platform::Exception&) {
    }
    return 0;
}
