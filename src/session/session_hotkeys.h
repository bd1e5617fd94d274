// The session's key table for the windows that read it; the default bindings when no session runs
// (the windows are also made on their own, by tools and tests).
#pragma once

#include "session/hotkeys.h"

namespace Main {

const THotKey& SessionHotKey(int index);

}  // namespace Main
