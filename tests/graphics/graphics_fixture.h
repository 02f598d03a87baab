// A headless engine with the video pages started at a small screen size,
// script error reports collected as UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphics_init.h"
#include "graphics/graphics_links.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/engine_exit.h"
#include "host/headless/headless_platform.h"
#include "host/screen_output.h"
#include "host/sjis.h"

namespace r72::test {

class GraphicsTest : public ::testing::Test {
protected:
    // Page 0 is created at this size, so tests compare its width to screen_width.
    static constexpr int screen_width = 64;
    static constexpr int screen_height = 48;

    void SetUp() override
    {
        end_handlers_clear();
        Options options;
        options.headless = true;
        std::string error;
        host_install(headless_platform_create(options, error));
        host().window->open(screen_width, screen_height, "test");
        screen_output_end();
        screen_output_init(screen_width, screen_height);
        graphics_links_reset();
        // Replaces the hook right after the reset so that every report of the test lands in
        // reports as UTF-8. Tests clear the vector themselves when they need a fresh list.
        graphics_links().report = [this](std::string_view text) { reports.push_back(sjis_to_utf8(text)); };
        // Restarts the second generator, so each test sees its sequence from the first value.
        graphics_random_reset();
        graphics_init(screen_width, screen_height);
    }

    void TearDown() override
    {
        screen_output_end();
        video_buffers_clear();
        vidpages_clear();
        graphics_links_reset();
        host_install(nullptr);
    }

    // The message boxes shown so far.
    const std::vector<std::string>& boxes() const
    {
        // The cast holds only because SetUp installed the headless platform.
        return static_cast<HeadlessBoxes&>(*host().boxes).log();
    }

    std::vector<std::string> reports;
};

}  // namespace r72::test
