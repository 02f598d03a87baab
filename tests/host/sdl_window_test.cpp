// Opens a real window through the SDL backend. Skipped without a display.
#include "host/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace r72;

TEST(SdlWindow, OpensAtTheClientSizeAndPresents)
{
    // The test is skipped without an X11 or Wayland display variable, and also below if the
    // backend fails to start.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "no display";
    Options options;
    std::string error;
    auto platform = sdl_platform_create(options, error);
    if (!platform)
        GTEST_SKIP() << error;
    Window& window = *platform->window;
    ASSERT_TRUE(window.can_open(640, 480));
    ASSERT_TRUE(window.open(640, 480, "r72 test"));
    window.show();

    SDL_Window* handle = nullptr;
    // Window does not expose its SDL handle, so the test takes the first existing SDL window among
    // ids 1 to 15.
    for (Uint32 id = 1; id < 16 && !handle; ++id)
        handle = SDL_GetWindowFromID(id);
    ASSERT_NE(handle, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(handle, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    std::vector<uint8_t> frame(frame_stride(640) * 480, 0x80);
    // The area is left default-constructed. last_frame keeps the given bytes.
    window.present({frame.data(), 640, 480, frame_stride(640)}, {});
    EXPECT_EQ(window.last_frame().pixels[0], 0x80);
    window.set_fullscreen(true);
    EXPECT_TRUE(window.fullscreen());
    window.set_fullscreen(false);
    // Events pump without a crash.
    WindowMessage m;
    while (platform->events->poll(m)) {
    }
}

// Without a display, creation gives no platform and an error that mentions --headless.
TEST(SdlWindow, NoDisplayIsAPlainError)
{
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "a display is present";
    Options options;
    std::string error;
    EXPECT_EQ(sdl_platform_create(options, error), nullptr);
    EXPECT_NE(error.find("--headless"), std::string::npos);
}
