// Plain functions that the whole program shares: the program folder, bounded copies into fixed
// character fields, file-name helpers, file enumeration, binary-digit sets and library loading.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/library.h"

namespace Base {

// The folder of the executable, ending with '/'; set by InitProgramPath.
extern std::string ProgramFolder;

// Start-up of the module: out-of-memory handler, cosmetic generator seeded from the clock,
// ProgramFolder. DoneProgramPath releases the text.
void InitProgramPath();
void DoneProgramPath();

// Copies at most size - 1 characters, zero-fills the rest and always terminates (size 0: nothing).
void BoundedStrCopy(char* destination, const char* source, size_t size);
// printf into at most size bytes, cut and always terminated (size 0: nothing).
void BoundedSprintf(char* destination, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void BoundedVsprintf(char* destination, size_t size, const char* format, va_list arguments);

// The file name without folder and without its last extension.
std::string ExtractFileTitle(const std::string& path);
// Appends the separator ('/') to a non-empty path that lacks one.
void AddTrailingBackslash(std::string& path);

using TEnumFilesCallback =
    std::function<void(const std::string& path, const Platform::FileInfo& info, void* userData)>;
// Calls back for every file (never a folder) that matches the mask's name part, with the
// mask's folder part + the name; returns the count. Exceptions of the callback pass on.
int EnumFiles(const std::string& mask, const TEnumFilesCallback& callback, void* userData);

// Binary digits to a 64-bit set, the last digit being bit 0; raises EConvertError
// "'%s' is not a valid binary value." for an empty text or any other character.
uint64_t StrToBitSet(const std::string& text);

// A token from a file as an error message quotes it: a readable length at most, the first
// kQuotedTokenLength characters and "..." when it is longer (a damaged table can hold megabytes
// where a number belongs).
constexpr size_t kQuotedTokenLength = 40;
std::string QuotedToken(const std::string& token);

// True when one of the first n bytes is zero: a fixed field of n bytes is terminated.
bool HasNulWithin(const char* characters, size_t n);

Platform::LibraryHandle LoadDynamicLibrary(const std::string& fileName);
void* GetLibraryFunction(Platform::LibraryHandle module, const std::string& functionName);
void FreeDynamicLibrary(Platform::LibraryHandle module);
std::string LastErrorText();

}  // namespace Base
