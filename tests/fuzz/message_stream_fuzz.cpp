// Runs arbitrary bytes through the message stream: the input is cut at
// its NUL bytes into entries (texts and control sequences), each queued as
// a script would. Layout, backlog, redisplay and drawing must never read
// outside their buffers, whatever the entries hold.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/graphics_init.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/engine_exit.h"
#include "host/headless/headless_platform.h"
#include "host/player_settings.h"
#include "host/screen_output.h"
#include "text/console_record.h"
#include "text/message_console.h"
#include "text/message_layout.h"
#include "text/message_script.h"
#include "text/message_stream.h"
#include "text/text_draw.h"

namespace {

void start_once()
{
    using namespace r72;
    static bool started = false;
    if (started)
        return;
    started = true;
    Options options;
    options.headless = true;
    std::string error;
    host_install(headless_platform_create(options, error));
    host().window->open(64, 48, "fuzz");
    screen_output_init(64, 48);
    graphics_init(64, 48);
    text_init();
    message_script_links().function_exists = [](std::string_view) { return true; };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace r72;
    start_once();
    static ConsoleRecord record;
    record = ConsoleRecord{};
    console_record_bind(&record);
    message_state_clear();
    CreateVIDPAGE(10, 64, 48, true);
    // The first byte picks a few settings, so that both drawing paths run.
    const uint8_t flags = size > 0 ? data[0] : 0;
    player_settings().use_antialias = flags & 1;
    console_rect_set(int32_t(flags & 0x0E), 2, 60, 44);
    message_font_control(8 + (flags >> 4), 10, 4 + (flags >> 6), flags >> 5);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t at = size > 0 ? 1 : 0;
    while (at < input.size()) {
        size_t end = input.find('\0', at);
        if (end == std::string_view::npos)
            end = input.size();
        message_entry(input.substr(at, end - at));
        at = end + 1;
    }
    moji_out_flush(true);
    backlog_redisplay(-1, true);
    backlog_redisplay(backlog_previous_page(-1), false);
    backlog_redisplay(backlog_next_page(0), false);
    return 0;
}
