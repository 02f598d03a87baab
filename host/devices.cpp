/*
 * Tracks the screen and sound devices, each in its own record. A record holds whether the host
 * offers the device (worked out on first ask and kept), whether its missing message was shown, and
 * whether the engine has started it. Creating a device registers its release as an end handler, so
 * engine_exit stops it; releasing it removes that handler again.
 */
#include "host/devices.h"

#include <optional>

#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/platform.h"
#include "host/sjis.h"

namespace r72 {

namespace {

struct Device {
    // Empty until first checked; devices_forget empties it again.
    std::optional<bool> available;
    bool reported = false;
    bool in_use = false;
};

Device screen_device;
Device sound_device;

// Shows the message at most once per device; the UTF-8 text is converted to Shift-JIS for the box.
void report_once(Device& device, const char* text_utf8)
{
    if (device.reported)
        return;
    device.reported = true;
    error_box(utf8_to_sjis(text_utf8));
}

constexpr const char* dd_missing = "DirectDrawが正常にｲﾝｽﾄｰﾙされていません。\nDirectDrawを使用しません。";
constexpr const char* ds_missing =
    "DirectSoundがｲﾝｽﾄｰﾙされていません。\nDirectSoundを使用しないオプションを選択するか、\n"
    "本製品の再ｾｯﾄｱｯﾌﾟ時に「DirectSoundのｲﾝｽﾄｰﾙ」をﾁｪｯｸして下さい";

}  // namespace

bool dd_available()
{
    // A platform has a window only when its video subsystem started.
    if (!screen_device.available)
        screen_device.available = host_installed() && host().window != nullptr;
    return *screen_device.available;
}

bool ds_available()
{
    // Needs an installed host, an audio object and that object reporting itself available; a false
    // result is kept like a true one.
    if (!sound_device.available)
        sound_device.available = host_installed() && host().audio && host().audio->available();
    return *sound_device.available;
}

int dd_create()
{
    if (!dd_available()) {
        report_once(screen_device, dd_missing);
        return -1;
    }
    screen_device.in_use = true;
    // AddSystemEnd moves an existing entry, so creating twice leaves one registration.
    AddSystemEnd(dd_release);
    return 0;
}

int ds_create()
{
    if (!ds_available()) {
        report_once(sound_device, ds_missing);
        return -1;
    }
    sound_device.in_use = true;
    AddSystemEnd(ds_release);
    return 0;
}

void dd_release()
{
    screen_device.in_use = false;
    RemoveSystemEnd(dd_release);
}

void ds_release()
{
    sound_device.in_use = false;
    RemoveSystemEnd(ds_release);
}

bool dd_in_use() { return screen_device.in_use; }
bool ds_in_use() { return sound_device.in_use; }

void devices_forget()
{
    // Clears the kept check, the shown flag and in_use without calling the releases or
    // unregistering them.
    screen_device = {};
    sound_device = {};
}

}  // namespace r72
