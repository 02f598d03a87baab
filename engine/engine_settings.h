// The engine-wide settings of the environment file that the start-up reads
// once and hands to the subsystems that use them.
#pragma once

#include <string>
#include <string_view>

namespace r72 {

struct EngineSettings {
    int name_pop = 0;           // NAMEPOP: message text and window
    int space_indent = 0;       // SPACEINDENT: message layout
    int auto_crlf = 0;          // AUTOCRLF
    int auto_enter_space = 1;   // AUTOENTERSPC
    int auto_del_kakko = 0;     // AUTODELKAKKO
    int auto_del_kakko2 = 0;    // AUTODELKAKKO2
    int use_quick_key = 0;      // USEQUICKKEY: F12 / Alt+F12 refused while 0
    int pause_on_redraw = 1;    // PAUSEONREDRAW: message window
    int load_save = 0;          // LOADSAVE: save folder choice
    int autosave_disable = 0;   // ASAVE_DISABLE
    int wheel_click = 0;        // WHEELCLICK: the wheel also clicks (sprite_buttons.cpp)
    std::string save_name = "R72SYS";      // SAVENAME, first 7 characters
    std::string config_file = "R72CFG.SAW";  // from CONFIGNAME
    int screen_width = 640;     // SCREEN_WIDTH
    int screen_height = 480;
};

// Reads the table in its order from the environment file.
void engine_settings_read();
const EngineSettings& engine_settings();

// The save base name: the first 7 bytes of SAVENAME.
std::string save_base_name(std::string_view save_name);
// The configuration file name: CONFIGNAME cut to 8 bytes, then at its
// first ".", with ".SAW" appended.
std::string config_file_name(std::string_view config_name);
// Three quarters of the width, except that 720 gives 480.
int screen_height_for(int width);

}  // namespace r72
