/*
 * Registers a new-handler that throws, since operator new would keep retrying if it returned.
 */
#include "platform/memory.h"

#include <new>

#include "platform/exceptions.h"

namespace Platform {

namespace {
void OutOfMemory() { throw EOutOfMemory(); }
}  // namespace

void InstallOutOfMemoryHandler() { std::set_new_handler(OutOfMemory); }

}  // namespace Platform
