/*
 * Copying and the stored form that records and strings share: a record starts with its ID, a
 * string with its byte count.
 */
#include "foundation/data_object.h"

#include <vector>

namespace Data {

void RaiseInvalidData() { throw EInvalidData(); }

void TDataObject::Assign(const TDataObject&) { throw Platform::Exception("Object doesn't support assignment."); }

void TDataObject::LoadFromStream(Platform::Stream& stream) {
    // Clear is virtual, so a descendant drops its old fields before any new one is read.
    Clear();
    ID = stream.ReadValue<int32_t>();
}

void TDataObject::SaveToStream(Platform::Stream& stream) const { stream.WriteValue<int32_t>(ID); }

void TDataObject::CopyFrom(const TDataObject& source) {
    // Without this test Clear would empty the source before Assign could read it.
    if (&source == this) return;
    Clear();
    Assign(source);
}

void ReadString(Platform::Stream& stream, std::string& text) {
    int32_t n = stream.ReadValue<int32_t>();
    // A damaged count must not make us allocate what the stream cannot hold.
    CheckData(n >= 0 && n <= stream.Remaining());
    std::string bytes(size_t(n), '\0');
    stream.ReadBuffer(bytes.data(), n);
    CheckData(bytes.find('\0') == std::string::npos);
    // Assigned only after both checks, so a failed read leaves the caller's text as it was.
    text = std::move(bytes);
}

std::string ReadString(Platform::Stream& stream) {
    std::string text;
    ReadString(stream, text);
    return text;
}

void WriteString(Platform::Stream& stream, const std::string& text) {
    stream.WriteValue<int32_t>(int32_t(text.size()));
    stream.WriteBuffer(text.data(), int64_t(text.size()));
}

}  // namespace Data
