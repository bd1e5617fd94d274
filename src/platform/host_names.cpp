/*
 * Asks the system for the host name and the user's name, and gives an empty string instead of an
 * error.
 */
#include "platform/host_names.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {
constexpr size_t kNameLimit = 255;
}

std::string ComputerName() {
    // One zeroed byte more than the limit, so a host name cut off without a terminator still ends
    // inside the buffer.
    char buffer[256] = {};
    if (gethostname(buffer, kNameLimit) != 0) return "";
    return std::string(buffer, strnlen(buffer, kNameLimit));
}

std::string UserName() {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return std::string(found->pw_name, strnlen(found->pw_name, kNameLimit));
    // Without a user database entry, the environment is the second source.
    const char* user = std::getenv("USER");
    return user ? std::string(user, strnlen(user, kNameLimit)) : std::string();
}

}  // namespace Platform
