/*
 * Sets up and resets the video pages, and keeps a random sequence for graphics that is separate
 * from the scripts' one.
 */
#include "graphics/graphics_init.h"

#include <string>

#include "graphics/page_commands.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/platform.h"
#include "host/sjis.h"

namespace r72 {

namespace {

uint32_t random_state = 1;

// Without an installed host the check is skipped. Otherwise a size the window cannot open shows an
// error box naming that size, converted to Shift-JIS, and ends the engine with -1.
void check_display(int32_t width, int32_t height)
{
    if (!host_installed() || host().window->can_open(width, height))
        return;
    const std::string text = std::to_string(width) + "*" + std::to_string(height) + "以上の解像度で実行してください";
    error_box(utf8_to_sjis(text));
    engine_exit(-1);
}

}  // namespace

void graphics_init(int32_t width, int32_t height)
{
    check_display(width, height);
    video_buffers_clear();
    vidpages_clear();
    screen_gate_reset();
    page_commands_reset();
    // Pages are created only after every table is emptied.
    CreateVIDPAGE(screen_page, width, height, true);
    CreateVIDPAGE(next_screen_page, width, height, true);
    page_select(screen_page);
    display_select(screen_page);
}

void graphics_reset() { vidpages_release_from(first_reset_page); }

int graphics_random()
{
    // A linear congruential step on this file's own state; bits 16 to 30 give 0..0x7FFF. The state
    // starts at 1, and graphics_random_reset sets it back to 1.
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int>((random_state >> 16) & 0x7FFF);
}

void graphics_random_reset() { random_state = 1; }

}  // namespace r72
