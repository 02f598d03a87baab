/*
 * Connects the persistence layer to the engine. save_install reads the settings, configuration and
 * read data, fills the script and idle service tables with the save, mode and read-data functions,
 * and installs the script codes, the quit hooks and the key hook. save_folder_install sets the
 * file layer's save folder and removes stale temporary files. save_reset runs for each game, and
 * save_exit_writes writes the configuration file and the read data.
 */
#include "save/save_install.h"

#include <algorithm>

#include "engine/script_services.h"
#include "engine/script_waits.h"
#include "host/atomic_file.h"
#include "host/main_window.h"
#include "host/message_pump.h"
#include "host/player_settings.h"
#include "resource/file_layer.h"
#include "resource/file_name.h"
#include "save/mode_codes.h"
#include "save/read_data.h"
#include "save/save_codes.h"
#include "save/save_files.h"
#include "save/save_folder.h"
#include "save/save_keys.h"
#include "save/skip_modes.h"
#include "save/system_config.h"

namespace r72 {

namespace {

// A pending quick load: -1 when it did not start.
int quick_load_serve()
{
    SaveFlags& flags = save_flags();
    // The request is cleared before the quick load runs, so it is tried only once even if it
    // fails. No pending request gives 0; a cancel or failure gives -1.
    if (!flags.load_request)
        return 0;
    flags.load_request = false;
    return quick_load() == 0 ? 0 : -1;
}

void quick_save_serve()
{
    SaveFlags& flags = save_flags();
    if (!flags.save_request)
        return;
    // The save request is cleared first in the same way, and the result is dropped.
    flags.save_request = false;
    quick_save();
}

void install_services()
{
    ScriptServices& services = script_services();
    services.skip_mode_on = skip_mode_on;
    services.read_skip_hit = read_skip_hit;
    services.mark_read = mark_read;
    services.script_loaded = ar_register;
    services.state_prepared = names_to_game_state;
    services.modes_end = modes_end;
    services.modes_announce = modes_announce;
    // When both are pending, the save is served before the load.
    services.quick_requests_serve = [] {
        quick_save_serve();
        quick_load_serve();
    };
    services.permissions_granted = [] {
        const SaveFlags& flags = save_flags();
        return flags.quick_save_permission || flags.quick_load_permission ? 1 : 0;
    };
    // The rule is rerun only if a permission was granted before; otherwise the permissions stay as
    // they are.
    services.permissions_recompute = [](int granted_before) {
        if (granted_before)
            permissions_apply();
    };
    services.permissions_apply = permissions_apply;
    services.exit_writes = save_exit_writes;

    IdleServices& idle = idle_services();
    idle.auto_mode_on = auto_mode_on;
    idle.quick_load_serve = quick_load_serve;
    idle.quick_save_serve = quick_save_serve;
}

}  // namespace

void save_folder_install()
{
    save_settings_read();
    file_set_save_folder(save_folder().string());
    // Saves, the configuration file and the read data interrupted by a
    // crash leave their temporary files; they are of no use any more.
    atomic_file_remove_stale(save_folder(), [](std::string_view name) {
        // The extension runs from the last '.', lowered. A name with no '.' gives an empty
        // extension, so only temporaries of .sav and .saw files are removed.
        const std::string extension = sjis_lower(name.substr(std::min(name.size(), name.rfind('.'))));
        return extension == ".sav" || extension == ".saw";
    });
}

void save_install()
{
    // The settings are read first because the read-data file name is built from SAVENAME.
    save_settings_read();
    config_read();
    ar_load();
    install_services();
    save_codes_install();
    mode_codes_install();
    system_config_install();
    quit_confirm_set_hooks(settings_save, save_exit_writes);
    AddWndPorc(save_key_hook);
}

void save_reset()
{
    skip_modes_reset();
    save_files_reset();
}

void save_exit_writes()
{
    config_write();
    // The configuration file is written before the read data, and ar_write's result is not used
    // here.
    ar_write();
}

}  // namespace r72
