#include "audio/sound_install.h"

#include "audio/bgm_stream.h"
#include "audio/sound_codes.h"
#include "audio/sound_effects.h"
#include "audio/sound_output.h"
#include "audio/sound_slots.h"
#include "engine/script_waits.h"
#include "host/message_pump.h"
#include "host/settings_store.h"
#include "host/timer.h"
#include "menu/input_events.h"
#include "resource/environment.h"
#include "save/skip_modes.h"

namespace r72 {

namespace {

bool mouse_button_down()
{
    return input_down(input_left) || input_down(input_right) || input_down(input_middle);
}

// A load stops when the player skips or presses a mouse button meanwhile.
// (The messages are pumped, unless IS_UPDATE is 0, so that the press is
// seen; no idle step runs, so that no script callback starts inside a
// load.)
int load_abort()
{
    if (env_get_int("IS_UPDATE", 1) != 0)
        msg_pump();
    return skip_mode_on() != 0 || mouse_button_down();
}

// The waiting loops keep the music stream filled: a burst refill at most
// every 200 ms. (The music layer replaces this with its own idle work,
// which does the same for the stream.)
void stream_idle()
{
    static uint32_t last = 0;
    static bool started = false;
    const uint32_t now = engine_clock();
    if (started && now - last < 200)
        return;
    started = true;
    last = now;
    bgm_stream_pump();
}

}  // namespace

void sound_start_up()
{
    sound_start();
    master_volume_start(settings_get_int("VolControl", 0) == 1, settings_get_int("VolumeMaster", 1000));
    sound_slots_init();
    sound_set_load_abort_hook(load_abort);
}

void sound_install()
{
    sound_codes_install();
    idle_services().music_idle = stream_idle;
    idle_services().se_poll = [] { se_is_playing(); };
}

void sound_reset() { se_stop(); }

}  // namespace r72
