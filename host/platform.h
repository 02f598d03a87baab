// The host seam: everything the engine needs of a platform, behind small
// interfaces. One Platform is installed at start by the engine binary (the
// SDL backend or the headless backend) or by a test; engine code reaches it
// through host().
#pragma once

#include <memory>

#include "host/audio_output.h"
#include "host/clock.h"
#include "host/event_queue.h"
#include "host/host_paths.h"
#include "host/host_ui.h"
#include "host/input_state.h"
#include "host/joystick.h"
#include "host/message_box.h"
#include "host/options.h"
#include "host/window.h"

namespace r72 {

struct Platform {
    virtual ~Platform() = default;

    std::unique_ptr<Window> window;
    std::unique_ptr<EventQueue> events;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<MessageBoxes> boxes;
    std::unique_ptr<AudioOutput> audio;
    std::unique_ptr<Joystick> joystick;
    std::unique_ptr<InputState> input;
    // The menu bar and dialogs; none: no bar, and dialogs answer "cancelled".
    std::unique_ptr<HostUi> ui;
    HostPaths paths;
    Options options;
    bool headless = false;
    // The clock is virtual (a headless run, or a recorded one): the
    // calendar follows it too, so that a replay reads the same dates.
    bool virtual_clock = false;
};

// The installed platform. Calling host() before host_install is a
// programming error and aborts. Both read inline: the interpreter asks on
// every script call whether a trace is on (script_bench 149.6M -> 147.8M
// instructions, callgrind).
namespace detail {
extern Platform* installed_platform;
[[noreturn]] void host_missing();
}  // namespace detail
inline Platform& host()
{
    if (!detail::installed_platform) [[unlikely]]
        detail::host_missing();
    return *detail::installed_platform;
}
inline bool host_installed() { return detail::installed_platform != nullptr; }
// Installs `platform`, replacing any earlier one; null uninstalls.
void host_install(std::unique_ptr<Platform> platform);

}  // namespace r72
