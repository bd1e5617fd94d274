/*
 * Holds the program folder and small helpers for bounded text, file masks, bit sets and dynamic
 * libraries. ProgramFolder is empty until InitProgramPath runs and again after DoneProgramPath.
 * Bad bit-set text and failed library calls are raised as exceptions, so callers need not test the
 * results.
 */
#include "foundation/base.h"

#include <cstdio>
#include <cstring>

#include "platform/exceptions.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/random.h"

namespace Base {

std::string ProgramFolder;

void InitProgramPath() {
    Platform::InstallOutOfMemoryHandler();
    Platform::RandomSeedFromClock();
    ProgramFolder = Platform::GetProgramFolder();
    AddTrailingBackslash(ProgramFolder);
}

void DoneProgramPath() { ProgramFolder.clear(); }

// Copies at most size - 1 characters and zeroes the rest: "abcdef" into 4 bytes gives "abc" and a
// NUL. Zeroing the whole tail leaves no old bytes in fixed-size records.
void BoundedStrCopy(char* destination, const char* source, size_t size) {
    if (size == 0) return;
    size_t i = 0;
    for (; i + 1 < size && source[i]; ++i) destination[i] = source[i];
    for (; i < size; ++i) destination[i] = 0;
}

void BoundedSprintf(char* destination, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    BoundedVsprintf(destination, size, format, arguments);
    va_end(arguments);
}

void BoundedVsprintf(char* destination, size_t size, const char* format, va_list arguments) {
    if (size == 0) return;
    std::vsnprintf(destination, size, format, arguments);
    // Ends the buffer whatever vsnprintf returned, even on a formatting error.
    destination[size - 1] = 0;
}

std::string ExtractFileTitle(const std::string& path) {
    std::string name = Platform::ExtractFileName(path);
    // Only the last dot counts: "a.b.c" gives "a.b", and ".cfg" gives an empty title. The folder
    // is already off, so a dot in it does no harm.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void AddTrailingBackslash(std::string& path) {
    // An empty path stays empty, since a lone '/' would turn it into the root.
    if (!path.empty() && path.back() != '/') path += '/';
}

int EnumFiles(const std::string& mask, const TEnumFilesCallback& callback, void* userData) {
    std::string folder = Platform::ExtractFileDir(mask);
    std::string pattern = Platform::ExtractFileName(mask);
    int count = 0;
    for (const Platform::FileInfo& info : Platform::ListFolder(folder)) {
        // Folders and names that miss the pattern are neither reported nor counted.
        if (info.IsFolder || !Platform::MatchesMask(info.Name, pattern)) continue;
        callback(folder + info.Name, info, userData);
        ++count;
    }
    return count;
}

std::string QuotedToken(const std::string& token) {
    if (token.size() <= kQuotedTokenLength) return "'" + token + "'";
    return "'" + token.substr(0, kQuotedTokenLength) + "...'";
}

uint64_t StrToBitSet(const std::string& text) {
    if (text.empty()) throw Platform::EConvertError(QuotedToken(text) + " is not a valid binary value.");
    uint64_t result = 0, weight = 1;
    // Reads from the end, so the last character is bit 0: "110" adds 0, 2 and 4 to give 6. Digits
    // beyond the 64th add nothing but must still be '0' or '1'.
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == '1')
            result += weight;
        else if (text[i] != '0')
            throw Platform::EConvertError(QuotedToken(text) + " is not a valid binary value.");
        weight <<= 1;  // wraps to 0 past the 64th digit, as the set has only 64 members
    }
    return result;
}

// Looks at n bytes at most, so it can test a fixed-size field before that is used as a C string.
bool HasNulWithin(const char* characters, size_t n) { return std::memchr(characters, 0, n) != nullptr; }

Platform::LibraryHandle LoadDynamicLibrary(const std::string& fileName) {
    Platform::LibraryHandle h = Platform::OpenLibrary(fileName);
    if (!h) throw Platform::Exception("Load library '" + fileName + "' failed (" + LastErrorText() + ").");
    return h;
}

void* GetLibraryFunction(Platform::LibraryHandle module, const std::string& functionName) {
    void* p = Platform::FindLibrarySymbol(module, functionName);
    // A null address counts as failure, so the caller gets a usable pointer or an exception.
    if (!p)
        throw Platform::Exception("Function '" + functionName + "' not found in library (" + LastErrorText() + ").");
    return p;
}

void FreeDynamicLibrary(Platform::LibraryHandle module) { Platform::CloseLibrary(module); }

std::string LastErrorText() { return Platform::LastErrorText(); }

}  // namespace Base
