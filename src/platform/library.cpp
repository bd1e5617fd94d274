/*
 * Wraps dlopen, dlsym and dlclose and keeps each thread's last failure as text, because dlerror
 * forgets its message once read. Opening and lookup empty that text first, so after a success
 * LastErrorText falls back to errno.
 */
#include "platform/library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

namespace Platform {

namespace {
thread_local std::string lastLibraryError;

void NoteError() {
    const char* e = ::dlerror();
    lastLibraryError = e ? e : "unknown error";
}
}  // namespace

LibraryHandle OpenLibrary(const std::string& fileName) {
    lastLibraryError.clear();
    // RTLD_NOW makes unresolved functions fail here, not at their first call.
    void* h = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) NoteError();
    return h;
}

void* FindLibrarySymbol(LibraryHandle library, const std::string& name) {
    lastLibraryError.clear();
    ::dlerror();
    void* p = library ? ::dlsym(library, name.c_str()) : nullptr;
    if (!p) {
        if (library)
            NoteError();
        else
            lastLibraryError = "invalid library handle";
    }
    return p;
}

void CloseLibrary(LibraryHandle library) {
    if (library) ::dlclose(library);
}

std::string LastErrorText() {
    if (!lastLibraryError.empty()) return lastLibraryError;
    return std::strerror(errno);
}

}  // namespace Platform
