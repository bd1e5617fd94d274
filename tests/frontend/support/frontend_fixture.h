// The front end on the sample data, headless: a toolkit harness (virtual clock, injected input),
// the display framework drawing through it, the archives with the main data and the game
// definitions, and a way to write the screen as a PNG for looking at.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/headless_display.h"
#include "common/toolkit_harness.h"

namespace FrontendTest {

// A picture of width x height pixels, given by its RGB (0x00RRGGBB) at each point, written as
// build/frontend-shots/<name>.png for looking at.
void SaveShot(int width, int height, const std::function<uint32_t(int x, int y)>& rgbAt, const std::string& name);

class Fixture : public ::testing::Test {
protected:
    Fixture();
    ~Fixture() override;

    // Draws the window system into the back buffer as the render hook does, and presents it.
    void Render();
    // The back buffer written as build/frontend-shots/<name>.png.
    void Shot(const std::string& name);
    // An RGB (0x00RRGGBB) pixel of the back buffer.
    uint32_t PixelAt(int x, int y);
    void At(uint32_t ms, std::function<void()> action) { h.At(ms, std::move(action)); }

    ToolkitTest::Harness h;
    std::unique_ptr<TestSupport::HeadlessDisplay> display;
};

}  // namespace FrontendTest
