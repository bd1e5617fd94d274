// What a call raises, as text, so a test can compare the message the player would see.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace TestSupport {

// The message of the exception of type E (or one derived from it) that f raises; "(no error)"
// when f returns. Any other exception passes through and fails the test.
template <typename E = std::exception>
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace TestSupport
