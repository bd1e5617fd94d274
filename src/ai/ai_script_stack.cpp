/*
 * Keeps a computer player's text orders in a fixed array used as a queue: Push fills the slot at
 * Count, Pop takes slot 0 and moves the rest down, and a save holds just the filled slots.
 */
#include "ai/ai_script_stack.h"

#include <utility>

namespace AIHandler {

bool TAIScriptStack::Push(const std::string& text) {
    if (Count >= kScriptStackSize) return false;
    Texts[Count++] = text;
    return true;
}

std::string TAIScriptStack::Pop() {
    if (Count <= 0) return {};
    std::string text = std::move(Texts[0]);
    // With three orders, slots 1 and 2 move to 0 and 1, and slot 2 is cleared.
    for (int i = 1; i < Count; ++i) Texts[i - 1] = std::move(Texts[i]);
    Texts[--Count].clear();
    return text;
}

void TAIScriptStack::LoadFromStream(Platform::Stream& stream) {
    Data::TDataObject::LoadFromStream(stream);
    int32_t n = stream.ReadValue<int32_t>();
    // The queue has room for 500 orders; a stored count beyond that is damage.
    Data::CheckData(n >= 0 && n <= kScriptStackSize && int64_t(n) <= stream.Remaining() / 4);
    for (int32_t i = 0; i < n; ++i) Data::ReadString(stream, Texts[i]);
    // Set last, once all the texts are in place.
    Count = n;
}

void TAIScriptStack::SaveToStream(Platform::Stream& stream) const {
    Data::TDataObject::SaveToStream(stream);
    stream.WriteValue<int32_t>(Count);
    for (int32_t i = 0; i < Count; ++i) Data::WriteString(stream, Texts[i]);
}

void TAIScriptStack::Clear() {
    for (std::string& t : Texts) t.clear();
    Count = 0;
}

}  // namespace AIHandler
