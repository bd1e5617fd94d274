// DirectX-style failures: every failed display or sound call raises one of these, naming the call
// and the result code by its symbolic name; the code itself is kept for callers that react to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display_results.h"
#include "platform/exceptions.h"

namespace DXWin {

// The symbolic name of a result code: the first name of the table that has the value, else "???".
const char* GetDirectXErrorName(int32_t result);

// Entries of the name table, in its order (254 of them).
struct TDirectXErrorName {
    int32_t Result;
    const char* Name;
};
int DirectXErrorNameCount();
const TDirectXErrorName& DirectXErrorNameAt(int index);

class EDirectXError : public Platform::Exception {
public:
    // format holds at most one "%s", replaced by the name of result.
    EDirectXError(const std::string& format, int32_t result);
    static EDirectXError CreatePlain(const std::string& message) { return EDirectXError(message, 0, Plain{}); }
    int32_t Result() const { return result_; }

protected:
    struct Plain {};
    EDirectXError(const std::string& message, int32_t result, Plain) : Exception(message), result_(result) {}

private:
    int32_t result_;
};

class EDirectDrawError : public EDirectXError {
public:
    using EDirectXError::EDirectXError;
    static EDirectDrawError CreatePlain(const std::string& message) { return EDirectDrawError(message, 0, Plain{}); }
};

class EDirect3DError : public EDirectXError {
public:
    using EDirectXError::EDirectXError;
    static EDirect3DError CreatePlain(const std::string& message) { return EDirect3DError(message, 0, Plain{}); }
};

// The 3D device could not be made; the display framework may fall back to software.
class ECreate3DDeviceError : public EDirect3DError {
public:
    using EDirect3DError::EDirect3DError;
};

class EDirectSoundError : public EDirectXError {
public:
    using EDirectXError::EDirectXError;
    static EDirectSoundError CreatePlain(const std::string& message) { return EDirectSoundError(message, 0, Plain{}); }
};

// The message of a failure whose text ends up elsewhere (appended fallback notes).
std::string FormatDirectXError(const std::string& format, int32_t result);

}  // namespace DXWin
