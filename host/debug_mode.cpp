#include "host/debug_mode.h"

#include <optional>

#include "host/platform.h"
#include "host/settings_store.h"

namespace r72 {

namespace {

// Stands for "no DEBUG value in the store".
constexpr int not_found = -5235382;

std::optional<int> remembered;

int read_debug_mode()
{
    if (host_installed() && host().options.debug)
        return 1;
    // The store and the INI file of the debug switches are one file here,
    // so a value missing from the first lookup is missing from both.
    const int value = settings_get_int(debug_settings_key, "DEBUG", not_found);
    return value == not_found ? 0 : value;
}

}  // namespace

int debug_mode()
{
    if (!remembered)
        remembered = read_debug_mode();
    return *remembered;
}

int swap_ctrl_shift() { return settings_get_int(debug_settings_key, "SWPCTRLSHIFT", 0); }

void debug_mode_forget() { remembered.reset(); }

}  // namespace r72
