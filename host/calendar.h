// The date and time of day, for save files and the scripts. A headless run
// takes them from its virtual clock (from midnight, 1 January 2000), so the
// same run writes the same files.
#pragma once

namespace r72 {

struct CalendarTime {
    int year = 2000;  // four digits
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0, minute = 0, second = 0;
};

// Local time (headless: the virtual clock as local time).
CalendarTime calendar_local_now();
// Universal time (headless: the same virtual clock).
CalendarTime calendar_utc_now();

}  // namespace r72
