// The names a machine goes by on the network: its host name and the name of the user running
// the game, as the system gives them (UTF-8), at most 255 bytes, empty when unreadable.
#pragma once

#include <string>

namespace Platform {

std::string ComputerName();
std::string UserName();

}  // namespace Platform
