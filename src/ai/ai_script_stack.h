// The queue of text orders that scripts give a computer player, first in first out (despite its
// name), saved with the player so that orders given during another turn survive a save.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/data_object.h"

namespace AIHandler {

constexpr int kScriptStackSize = 500;

class TAIScriptStack : public Data::TDataObject {
public:
    std::string Texts[kScriptStackSize];  // oldest first, in slots 0 .. Count - 1
    int32_t Count = 0;

    // Appends an order; false, storing nothing, when the queue is full.
    bool Push(const std::string& text);
    // The oldest order; only while Count > 0.
    std::string Pop();

    void LoadFromStream(Platform::Stream& stream) override;
    void SaveToStream(Platform::Stream& stream) const override;
    void Clear() override;
};

}  // namespace AIHandler
