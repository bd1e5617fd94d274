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

// Marks a message taken as it is, without a placeholder to fill.
struct Verbatim {};

class EDirectXError : public Platform::Exception {
public:
    // format holds at most one "%s", replaced by the name of result.
    EDirectXError(const std::string& format, int32_t result);
    EDirectXError(const std::string& message, int32_t result, Verbatim) : Exception(message), result_(result) {}
    static EDirectXError CreatePlain(const std::string& message) { return EDirectXError(message, 0, Verbatim{}); }
    int32_t Result() const { return result_; }
    // Raises an error of the same kind and code with text added to the message.
    [[noreturn]] virtual void RethrowAppended(const std::string& more) const {
        throw EDirectXError(Message() + more, result_, Verbatim{});
    }

private:
    int32_t result_;
};

#define THORNVALE_DIRECTX_ERROR_BODY(Name, Base)                                                    \
public:                                                                                            \
    using Base::Base;                                                                              \
    static Name CreatePlain(const std::string& message) { return Name(message, 0, Verbatim{}); }   \
    [[noreturn]] void RethrowAppended(const std::string& more) const override {                    \
        throw Name(Message() + more, Result(), Verbatim{});                                        \
    }

class EDirectDrawError : public EDirectXError {
    THORNVALE_DIRECTX_ERROR_BODY(EDirectDrawError, EDirectXError)
};

class EDirect3DError : public EDirectXError {
    THORNVALE_DIRECTX_ERROR_BODY(EDirect3DError, EDirectXError)
};

// The 3D device could not be made; the display framework may fall back to software.
class ECreate3DDeviceError : public EDirect3DError {
    THORNVALE_DIRECTX_ERROR_BODY(ECreate3DDeviceError, EDirect3DError)
};

class EDirectSoundError : public EDirectXError {
    THORNVALE_DIRECTX_ERROR_BODY(EDirectSoundError, EDirectXError)
};

#undef THORNVALE_DIRECTX_ERROR_BODY

// The message of a failure whose text ends up elsewhere (appended fallback notes).
std::string FormatDirectXError(const std::string& format, int32_t result);

}  // namespace DXWin
