// The program-wide reaction to an exhausted heap: every failed allocation raises EOutOfMemory.
#pragma once

namespace Platform {

void InstallOutOfMemoryHandler();

}  // namespace Platform
