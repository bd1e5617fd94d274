/*
 * Checks the table of DirectX result names, the lookup from a code to its name and the exceptions
 * that put that name into their message. Several codes occur more than once in the table and the
 * lookup reports the first match, so the order of entries is part of the behaviour. The tests
 * therefore fix positions at the edges of the families before they examine the lookup.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/directx_errors.h"

using namespace DXWin;

TEST(DirectXErrors, TableHoldsTheFamiliesInOrder) {
    // Checked first and fatally, since the fixed positions below reach up to 253.
    ASSERT_EQ(DirectXErrorNameCount(), 254);
    EXPECT_EQ(DirectXErrorNameAt(0).Result, 0);
    EXPECT_STREQ(DirectXErrorNameAt(0).Name, "OK");
    EXPECT_STREQ(DirectXErrorNameAt(1).Name, "DDERR_ALREADYINITIALIZED");
    EXPECT_STREQ(DirectXErrorNameAt(117).Name, "DDERR_XALIGN");
    EXPECT_STREQ(DirectXErrorNameAt(118).Name, "D3DERR_BADMAJORVERSION");
    EXPECT_STREQ(DirectXErrorNameAt(195).Name, "D3DERR_ZBUFFER_NOTPRESENT");
    EXPECT_STREQ(DirectXErrorNameAt(196).Name, "DI_BUFFEROVERFLOW");
    EXPECT_STREQ(DirectXErrorNameAt(205).Name, "DIERR_ACQUIRED");
    EXPECT_STREQ(DirectXErrorNameAt(235).Name, "E_HANDLE");
    EXPECT_STREQ(DirectXErrorNameAt(237).Name, "DSERR_ACCESSDENIED");
    EXPECT_STREQ(DirectXErrorNameAt(253).Name, "DSERR_UNSUPPORTED");
    // Limits the name length to 39 characters, not counting the terminator.
    for (int i = 0; i < DirectXErrorNameCount(); ++i) EXPECT_LT(std::string(DirectXErrorNameAt(i).Name).size(), 40u);
}

TEST(DirectXErrors, NamesOfKnownCodes) {
    // Keys are unsigned so the codes can be written as plain hex. The loop below converts them to
    // the signed type the lookup takes.
    const std::map<uint32_t, std::string> known = {
        {0, "OK"},
        {0x887601C2, "DDERR_SURFACELOST"},
        {0x8876017C, "DDERR_OUTOFVIDEOMEMORY"},
        {0x8876024E, "DDERR_UNSUPPORTEDMODE"},
        {0x88780078, "DSERR_NODRIVER"},
        // Shared values are reported by their first name.
        {0x80004005, "DDERR_GENERIC"},
        {0x80070057, "DDERR_INVALIDPARAMS"},
        {0x8007000E, "DDERR_OUTOFMEMORY"},
        {0x80004001, "DDERR_UNSUPPORTED"},
        {1, "DI_BUFFEROVERFLOW"},
        {0x80070005, "DIERR_HANDLEEXISTS"},
        {0x80040110, "DIERR_NOAGGREGATION"},
        {0x80004002, "DIERR_NOINTERFACE"},
        {0x80070002, "DIERR_NOTFOUND"},
        {0x12345678, "???"},
    };
    for (const auto& [code, name] : known) EXPECT_EQ(GetDirectXErrorName(int32_t(code)), name) << std::hex << code;
    EXPECT_STREQ(GetDirectXErrorName(Platform::DDERR_INVALIDRECT), "DDERR_INVALIDRECT");
}

TEST(DirectXErrors, EveryNameIsReachableExceptTheLaterSharers) {
    // These names share their code with an earlier entry, so the lookup cannot return them. For
    // example, 0x80004005 gives DDERR_GENERIC, which hides DIERR_GENERIC and DSERR_GENERIC.
    const std::set<std::string> hidden = {"DIERR_GENERIC",    "DSERR_GENERIC",        "DIERR_INVALIDPARAM",
                                          "DSERR_INVALIDPARAM", "DIERR_OUTOFMEMORY",    "DSERR_OUTOFMEMORY",
                                          "DIERR_UNSUPPORTED", "DSERR_UNSUPPORTED",    "DI_NOEFFECT",
                                          "DI_NOTATTACHED",    "DI_PROPNOEFFECT",      "DIERR_OTHERAPPHASPRIO",
                                          "DIERR_READONLY",    "DSERR_ACCESSDENIED",   "DSERR_NOAGGREGATION",
                                          "DSERR_NOINTERFACE", "DIERR_OBJECTNOTFOUND"};
    for (int i = 0; i < DirectXErrorNameCount(); ++i) {
        const auto& e = DirectXErrorNameAt(i);
        const bool reachable = std::string(GetDirectXErrorName(e.Result)) == e.Name;
        // Works in both directions: a hidden name that becomes reachable fails, and so does any
        // other name that gets shadowed.
        EXPECT_EQ(reachable, hidden.count(e.Name) == 0) << e.Name;
    }
}

TEST(DirectXErrors, ExceptionsFormatTheNameAndKeepTheCode) {
    EDirectDrawError e("SetDisplayMode failed (%s).", Platform::DDERR_UNSUPPORTEDMODE);
    EXPECT_EQ(e.Message(), "SetDisplayMode failed (DDERR_UNSUPPORTEDMODE).");
    // The high bit is set, so the stored code is negative as a signed number.
    EXPECT_EQ(e.Result(), int32_t(0x8876024E));
    EXPECT_EQ(EDirectXError("Surface lock failed.", Platform::DDERR_SURFACELOST).Message(), "Surface lock failed.");
    // Only one placeholder is filled; anything else stays as text.
    EXPECT_EQ(EDirectXError("%s %s 100%%", 0).Message(), "OK %s 100%");
    // CreatePlain does no formatting, so the placeholder survives and the code is 0.
    EDirectXError plain = EDirectXError::CreatePlain("Video error (%s).");
    EXPECT_EQ(plain.Message(), "Video error (%s).");
    EXPECT_EQ(plain.Result(), 0);
    try {
        // Thrown as the specific type and caught as its base, as a handler for general Direct3D
        // errors would do.
        throw ECreate3DDeviceError("CreateDevice failed (%s).", Platform::DDERR_OUTOFVIDEOMEMORY);
    } catch (const EDirect3DError& err) {
        EXPECT_EQ(err.Message(), "CreateDevice failed (DDERR_OUTOFVIDEOMEMORY).");
    }
}
