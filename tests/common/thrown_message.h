// The message of the Exception that a call throws, or "" when it throws none.
#pragma once

#include <functional>
#include <string>

#include "platform/exceptions.h"

namespace TestSupport {

inline std::string ThrownMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const Platform::Exception& e) {
        return e.Message();
    }
    return "";
}

}  // namespace TestSupport
