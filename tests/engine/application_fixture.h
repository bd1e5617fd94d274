// A headless application object with a virtual clock, a memory display and recording hooks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application_display.h"
#include "engine/dx_application.h"
#include "platform/clock.h"
#include "platform/headless_backend.h"

// Points the global clock and display at members of the fixture, so a test sets the time, the
// display's state and the messages by hand and reads back which hooks ran. A derived fixture must
// call this SetUp before it touches backend or app.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &Platform::UseHeadlessBackend();
        backend->SetEchoMessages(false);
        Platform::SetClock(&clock);
        DXApp::ApplicationDisplay = &display;
        // Made last, once the backend, clock and display are in place.
        app = std::make_unique<DXApp::TDXApplication>();
    }
    void TearDown() override {
        // The application goes while its clock and display are still installed. The globals are
        // reset next because they point at members that die with the fixture.
        app.reset();
        DXApp::ApplicationDisplay = nullptr;
        Platform::SetClock(nullptr);
        Platform::SelectBackend(Platform::BackendKind::Headless);
    }

    void Init(uint32_t flags = 0xA0, int ticks = 100) {
        auto note = [this](const char* what) { return [this, what] { log.push_back(what); }; };
        app->Initialize(nullptr, "Thornvale", "ThornvaleWindow", flags, ticks, note("destroy"), note("update"),
                        note("render"), note("lost"), note("before"), note("after"), note("device"),
                        [this](uint32_t m, uintptr_t w, intptr_t) {
                            inputs.push_back(m);
                            // A code above 255 records 0 instead of being used as an index into
                            // KeyState.
                            keyWhenHooked = w <= 255 ? app->KeyState[w] : 0;
                        });
        app->OnForcedFrame = note("forced");
        app->OnActivate = note("activate");
        app->OnDeactivate = note("deactivate");
        app->OnAltDown = note("altdown");
        app->OnAltUp = note("altup");
    }

    // A frame step at the given time; returns what the hooks did.
    std::vector<std::string> StepAt(uint32_t ms) {
        // Cleared first, so the result holds this step's hooks alone and nothing from Init or
        // earlier messages.
        log.clear();
        clock.Set(ms);
        app->FrameStep();
        return log;
    }

    intptr_t Send(uint32_t m, uintptr_t w = 0, intptr_t l = 0) { return backend->SendMessage(m, w, l); }

    Platform::HeadlessBackend* backend = nullptr;
    Platform::VirtualClock clock;
    DXApp::TMemoryDisplay display;
    std::unique_ptr<DXApp::TDXApplication> app;
    std::vector<std::string> log;
    std::vector<uint32_t> inputs;
    uint8_t keyWhenHooked = 0;
};

using Hooks = std::vector<std::string>;
