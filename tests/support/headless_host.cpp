/*
 * Installs a headless platform as the process-wide host for the life of a HeadlessHost and empties
 * the message-pump, timer and end-handler tables both after installing and before removing it. The
 * accessors reach test-only state by downcasting the installed host's parts.
 */
#include "tests/support/headless_host.h"

#include <stdexcept>

#include "host/engine_exit.h"
#include "host/message_pump.h"
#include "host/timer.h"

namespace r72::test {

namespace {

void reset_host_tables()
{
    message_pump_reset();
    timer_reset();
    end_handlers_clear();
}

}  // namespace

HeadlessHost::HeadlessHost(const Options& given, int window_width, int window_height)
{
    // The caller's options are copied so headless can be forced on without touching them.
    Options options = given;
    options.headless = true;
    std::string error;
    auto platform = headless_platform_create(options, error);
    // Creation failure throws before anything is installed, and it carries the platform's error
    // text.
    if (!platform)
        throw std::runtime_error(error);
    host_install(std::move(platform));
    reset_host_tables();
    // A zero or negative width leaves the host with no window open.
    if (window_width > 0)
        host().window->open(window_width, window_height, "r72");
}

HeadlessHost::~HeadlessHost()
{
    // Teardown runs in this order: the timer is stopped, then the tables are emptied while the
    // platform is still installed, and only then is the host cleared.
    timer_stop();
    reset_host_tables();
    host_install(nullptr);
}

const std::vector<std::string>& HeadlessHost::boxes() const
{
    // A dynamic_cast to a reference throws std::bad_cast when the installed part is not the
    // headless type.
    return dynamic_cast<HeadlessBoxes&>(*host().boxes).log();
}

HeadlessClock& HeadlessHost::clock() const { return dynamic_cast<HeadlessClock&>(*host().clock); }
HeadlessWindow& HeadlessHost::window() const { return dynamic_cast<HeadlessWindow&>(*host().window); }
HeadlessJoystick& HeadlessHost::joystick() const { return dynamic_cast<HeadlessJoystick&>(*host().joystick); }

}  // namespace r72::test
