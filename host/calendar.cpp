/*
 * Reads the current date and time from the system clock or, when the host runs a virtual clock, as
 * whole seconds of that clock counted from headless_epoch.
 */
#include "host/calendar.h"

#include <ctime>

#include "host/platform.h"

namespace r72 {

namespace {

// 1 January 2000, 00:00:00 UTC.
constexpr std::time_t headless_epoch = 946684800;

CalendarTime from_tm(const std::tm& t)
{
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::time_t now_seconds(bool& headless)
{
    headless = host_installed() && host().virtual_clock;
    // For example, 90,500 ms gives 90 s past the epoch, which is 00:01:30 on 1 January 2000; the
    // leftover milliseconds are dropped.
    if (headless)
        return headless_epoch + static_cast<std::time_t>(host().clock->milliseconds() / 1000);
    return std::time(nullptr);
}

}  // namespace

CalendarTime calendar_local_now()
{
    bool headless = false;
    const std::time_t now = now_seconds(headless);
    std::tm t{};
    // A headless run does not depend on the machine's time zone either.
    if (headless)
        gmtime_r(&now, &t);
    else
        localtime_r(&now, &t);
    return from_tm(t);
}

CalendarTime calendar_utc_now()
{
    bool headless = false;
    const std::time_t now = now_seconds(headless);
    std::tm t{};
    gmtime_r(&now, &t);
    return from_tm(t);
}

}  // namespace r72
