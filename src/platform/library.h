// Dynamic libraries and the system's text for the last error.
#pragma once

#include <string>

namespace Platform {

using LibraryHandle = void*;

// Null on failure; LastErrorText then tells why.
LibraryHandle OpenLibrary(const std::string& fileName);
void* FindLibrarySymbol(LibraryHandle library, const std::string& name);
void CloseLibrary(LibraryHandle library);

// The message of the calling thread's last failure (of the functions above, else of errno).
std::string LastErrorText();

}  // namespace Platform
