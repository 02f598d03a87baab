// The statement and value code tables. Names are the operations' own names
// where they have one; codes that share an operation name get a suffix so
// that every name selects one code. Shapes use the Operand characters.
#include "engine/code_table.h"

#include <algorithm>
#include <array>
#include <vector>

namespace r72 {

namespace {

// Row order is significant: statement_index() returns a row's position in this array, so inserting
// or removing a row changes the index of every later row. Each shape reads left to right; {0x0410,
// "call", "sL"} means the code is followed by a NUL-terminated string and then kArgument values up
// to kArgumentsEnd.
constexpr CodeInfo kStatements[] = {
    // Expressions, parameters, message text.
    {0x0101, "expr_statement", "E"},
    {0x01E0, "param_bind", "is"},
    {0x0301, "message_print", "s"},
    {0x0302, "message_line_end", ""},
    {0x0303, "message_control", "M"},
    // Calls, menus, SWITCH and jumps.
    {0x0410, "call", "sL"},
    {0x0420, "return", ""},
    {0x0480, "ifmenu", "F"},
    {0x0481, "ifmenu_item", "svt"},  // as a statement it reads nothing and ends the block
    {0x0482, "ifmenu_end", ""},
    {0x0483, "ifmenu_item_rect", "vvvv"},
    {0x0484, "ifmenu_cancel", "v"},
    {0x0485, "ifmenu_decide_outside", "v"},
    {0x0486, "ifmenu_timeout", "v"},
    {0x0487, "ifmenu_key", "vv"},
    {0x0488, "ifmenu_first", "v"},
    {0x0490, "gramenu", "G"},
    {0x0491, "gramenu_item", "svvvvvt"},  // as a statement it reads nothing and ends the block
    {0x0492, "gramenu_end", ""},
    {0x0494, "gramenu_cancel", "v"},
    {0x0495, "gramenu_decide_outside", "v"},
    {0x0496, "gramenu_origin", "vv"},
    {0x0497, "gramenu_set_keymove", "vvvvv"},
    {0x0498, "gramenu_timeout", "v"},
    {0x049A, "gramenu_key", "vv"},
    {0x049B, "gramenu_mouse_only", ""},
    {0x049C, "gramenu_first", "v"},
    {0x04E0, "switch", "t"},
    {0x04E1, "case", "it"},
    {0x04E2, "default", "t"},
    {0x04E3, "switch_end", ""},
    {0x04FD, "jump_if_zero", "t"},
    {0x04FE, "jump_if_nonzero", "t"},
    {0x04FF, "jump", "t"},
    // Engine, variables, names.
    {0x1001, "engine_reset", ""},
    {0x1002, "vars_clear", ""},
    {0x1003, "vars_clear_all", ""},
    {0x1005, "names_set", "ss"},
    {0x1006, "message_box", "s"},
    {0x1007, "cb_message_text", "s"},
    {0x1022, "array_set", "vvv"},
    {0x1023, "array_set_list", "vT"},
    {0x1029, "text_tags_set", "N"},
    {0x102A, "video_capture_on", ""},
    {0x102B, "video_capture_off", ""},
    {0x1080, "var_dump", "s"},
    // Files, flow, modes, gallery.
    {0x1101, "file_jump", "sL"},
    {0x1102, "file_jump_on_click", "s"},
    {0x1103, "file_call", "sL"},
    {0x1104, "exit", ""},
    {0x1105, "file_call_resident", "sL"},
    {0x1106, "return_to_title", ""},
    {0x1107, "skip_on", ""},
    {0x1108, "modes_off", ""},
    {0x1109, "skip_forbid", ""},
    {0x110A, "skip_allow", ""},
    {0x1114, "rclick_call", ""},
    {0x1115, "callback_mark_on", ""},
    {0x1116, "callback_mark_off", ""},
    {0x1117, "callback_mark_reset", ""},
    {0x111E, "left_click_target", "t"},
    {0x111F, "right_click_target", "t"},
    {0x1120, "cg_mode", "S"},
    {0x1121, "auto_on", ""},
    {0x1122, "file_call_function", "ssL"},
    {0x1123, "auto_forbid", ""},
    {0x1124, "auto_allow", ""},
    {0x1125, "read_skip_forbid", ""},
    {0x1126, "read_skip_allow", ""},
    {0x1127, "read_skip_on", ""},
    {0x1128, "caps_mode_on", ""},
    {0x1129, "ar_exclude", "s"},
    {0x112A, "modes_off_caps", ""},
    {0x112B, "ar_reset", ""},
    {0x112C, "instant_text_on", ""},
    {0x112D, "instant_text_off", ""},
    // Message window and direct text drawing.
    {0x1201, "console_rect", "vvvv"},
    {0x1203, "console_clear", ""},
    {0x1204, "console_show", ""},
    {0x1205, "console_hide", ""},
    {0x1206, "console_font", "vvvv"},
    {0x1207, "console_color", "vv"},
    {0x1208, "console_pen", "vv"},
    {0x1209, "console_push", ""},
    {0x120A, "console_pop", ""},
    {0x120B, "text_font", "vvv"},
    {0x120C, "text_pos", "vvv"},
    {0x120D, "text_color", "vv"},
    {0x120E, "text_draw", "s"},
    {0x120F, "text_push", ""},
    {0x1210, "text_pop", ""},
    {0x1212, "backlog_redisplay", "v"},
    {0x1215, "message_print_line", "s"},
    {0x1216, "backlog_redisplay_wait", "v"},
    {0x1218, "text_draw_number", "vvv"},
    // Sound, music, voice, waits, wallpaper, movies, mouse.
    {0x1301, "voice_pause", ""},
    {0x1302, "click_wait", ""},
    {0x1303, "release_wait", ""},
    {0x1304, "wait_ms", "v"},
    {0x1305, "voice_play", "s"},
    {0x1306, "voice_wait", ""},
    {0x1307, "speaker_table", "Q"},
    {0x1308, "se_play", "sv"},
    {0x1309, "se_stop", ""},
    {0x130A, "se_wait", ""},
    {0x130B, "music_play", "s"},
    {0x130C, "music_stop", ""},
    {0x130D, "ignored_130d", ""},
    {0x130E, "music_table", "Q"},
    {0x1311, "voice_stop", ""},
    {0x1312, "music_play_list", "sW"},
    {0x1313, "cd_track_offset", "v"},
    {0x131A, "click_repeat_guard", "v"},
    {0x131C, "cd_check", "vv"},
    {0x131D, "wallpaper_set", "sv"},
    {0x131E, "wallpaper_set_cd", "sv"},
    {0x1321, "sound_stop", ""},
    {0x1322, "sound_start", ""},
    {0x1323, "wallpaper_set_save", "sv"},
    {0x1328, "click_wait_limit", "v"},
    {0x1329, "se_push", ""},
    {0x132A, "se_pop", ""},
    {0x132B, "cd_check_alt", "vvv"},
    {0x132C, "cd_track_lengths", "U"},
    {0x132E, "movie_play", "svvvv"},
    {0x132F, "movie_play_ex", "svvvvvv"},
    {0x1330, "movie_prepare", "svvvvvv"},
    {0x1331, "movie_wait", ""},
    {0x1332, "mc_cursor", "v"},
    {0x1333, "mc_start", ""},
    {0x1334, "mc_stop", ""},
    {0x1335, "mc_dispatch", ""},
    // Save and load.
    {0x1401, "save_lock_on", ""},
    {0x1402, "save_lock_off", ""},
    {0x1403, "save_point_title", "s"},
    {0x1404, "quick_save_request", ""},
    {0x1405, "quick_load_request", ""},
    {0x1406, "save_to_slot", "v"},
    {0x1407, "load_from_slot", "v"},
    {0x1408, "save_title", "s"},
    {0x1409, "slot_text_colors", "vvvvvv"},
    {0x140A, "slot_geometry", "vvvvvv"},
    {0x140B, "slot_caption_colors", "vv"},
    {0x140C, "slot_caption_area", "vvvv"},
    {0x140D, "slot_caption_font", "vvvv"},
    {0x140E, "slot_delete", "v"},
    {0x140F, "slot_entry_font", "vvvv"},
    // Video pages.
    {0x1501, "page_create", "vvvv"},
    {0x1502, "page_release", "v"},
    {0x1503, "page_set_transparencyi", "vv"},
    {0x1504, "page_set_halftransparencyi", "vvvv"},
    {0x1505, "page_set_antidata", "vv"},
    {0x1509, "page_create_file", "vs"},
    // Sprites and sprite buttons.
    {0x1601, "ignored_1601", ""},
    {0x1602, "ignored_1602", ""},
    {0x1603, "sprite_off", "v"},
    {0x1604, "sprite_on", "v"},
    {0x1606, "sprite_create", "vvvvvv"},
    {0x1607, "sprite_release", "v"},
    {0x1608, "sprite_animate_define", "vP"},
    {0x1609, "sprite_sprite_move", "vvvv"},
    {0x160A, "sprite_move_wait", "v"},
    {0x160C, "sprite_set_callback", "vs"},
    {0x160D, "sprite_button_set", "vvvvvvssss"},
    {0x160E, "sprite_button_remove", "v"},
    {0x160F, "sprite_buttons_disable", ""},
    {0x1610, "sprite_buttons_enable", ""},
    {0x1611, "sprite_priority_set", "vv"},
    {0x1612, "sprite_priority_set_before", "vv"},
    {0x1614, "sprite_tl_set", "vvv"},
    {0x1615, "sprite_draw_callback", "s"},
    {0x1616, "sprite_draw_callback_remove", "s"},
    {0x1617, "voice_kuchipaku", "svvvv"},
    {0x1618, "voice_lipsync_register", "svvvvv"},
    // Drawing, pictures, transitions.
    {0x2002, "grp_update_lock", ""},
    {0x2003, "grp_update_unlock", ""},
    {0x2004, "grp_redraw", "vvvvv"},
    {0x2005, "grp_update_rect", "vvvv"},
    {0x2007, "grp_grp_point_set", "vvvv"},
    {0x2008, "grpcopy", "vvvvvvvv"},
    {0x2009, "grp_swap", "vvvvvvvv"},
    {0x200A, "grp_extcopy", "vvvvvvvv"},
    {0x200B, "grp_boxfill", "vvvvvv"},
    {0x200C, "grp_boxfill_tint", "vvvvvvv"},
    {0x200D, "grp_set_back_offset", "vv"},
    {0x200E, "ignored_200e", ""},
    {0x200F, "grp_show_picture", "vsvv"},
    {0x2016, "black_out", "v"},
    {0x2018, "white_out", "v"},
    {0x2019, "transition", "v"},
    {0x201B, "pic_wipe", "v"},
    {0x201C, "pic_top", "svv"},
    {0x201D, "pic_back", "svv"},
    {0x201F, "face_show", "s"},
    {0x2022, "palette_copy", "vv"},
    {0x2023, "grp_transition", "v"},
    {0x2024, "grp_black_out", "v"},
    {0x2025, "grp_white_out", "v"},
    {0x2026, "cg_mode_alt", "S"},
    {0x2027, "grp_show_picture_sal", "vsvv"},
    {0x2028, "grp_scroll", "vvv"},
    {0x202A, "cg_page_size", "v"},
    {0x202B, "grp_scroll_rect", "vvvvvv"},
    {0x202C, "grp_mask_wipe", "vvv"},
    {0x202D, "cg_groups_define", "S"},
    {0x2030, "grp_modify_copy", "vvvvvvvvvv"},
    {0x2031, "grp_rotate_copy", "vvvvvvvvvvvvvvvv"},
    {0x2032, "grp_rotate_copy_rect", "vvvvvvvvvvvvvv"},
    {0x2033, "grp_extcopy_alpha", "vvvvvvvvv"},
    {0x2034, "grp_gradationV", "vvvvvvv"},
    {0x2035, "grp_extcopy_alpha_inverse", "vvvvvvvvv"},
    {0x2036, "grp_mawatte_copy", "vvvvvvvvvvvvv"},
    // Timers.
    {0x2102, "frame_pacing", "sv"},
    {0x2103, "timer_callback", "vvs"},
    {0x2104, "timer_callback_remove", "s"},
};

// Kept in its own array and index, so a code can appear both here and among the statements with a
// different name and shape, as 0x110A, 0x1120, 0x160F and 0x1610 do; the caller picks the table by
// calling the statement or the value lookups. An empty shape means nothing is read after the code.
constexpr CodeInfo kValues[] = {
    {0x1004, "name_entry", ""},
    {0x1008, "sound_uses_directsound", ""},
    {0x1009, "se_not_suspended", ""},
    {0x100A, "music_type", ""},
    {0x100B, "key_input_used", ""},
    {0x100C, "names_changed", ""},
    {0x100D, "family_name_changed", ""},
    {0x100E, "given_name_changed", ""},
    {0x100F, "skip_state", ""},
    {0x1010, "string_length", "v"},
    {0x1011, "rand", "v"},
    {0x1012, "max", "vv"},
    {0x1013, "min", "vv"},
    {0x1014, "string_literal", "s"},
    {0x1015, "str_tbl", "vS"},
    {0x1016, "string_from_int", "v"},
    {0x1017, "string_from_int_wide", "v"},
    {0x1018, "install_level", ""},
    {0x1019, "string_concat", "ss"},
    {0x101A, "int_tbl", "vT"},
    {0x101B, "string_to_int", "s"},
    {0x101C, "abs", "v"},
    {0x101D, "string_mid", "svv"},
    {0x101E, "string_compare", "ss"},
    {0x101F, "picture_exists", "s"},
    {0x1020, "array_new15", ""},
    {0x1021, "array_get", "vv"},
    {0x1024, "string_compare_nocase", "ss"},
    {0x1025, "sin", "v"},
    {0x1026, "cos", "v"},
    {0x1027, "wait_second_press", ""},
    {0x1028, "array_new", "v"},
    {0x110A, "skip_state_alt", ""},
    {0x1120, "save_unlocked", ""},
    {0x1211, "console_visible", ""},
    {0x1213, "backlog_page_before", "v"},
    {0x1214, "backlog_page_after", "v"},
    {0x1219, "font_setting", ""},
    {0x130F, "voice_heard_hero", ""},
    {0x1310, "voice_heard_others", ""},
    {0x1314, "exec_program", "s"},
    {0x1315, "exec_program_cd", "s"},
    {0x1316, "exec_program_in", "ss"},
    {0x1317, "exec_program_cd_in", "ss"},
    {0x1318, "exec_program_save", "s"},
    {0x1319, "exec_program_save_in", "ss"},
    {0x131B, "click_wait_result", ""},
    {0x131F, "exec_program_wait", "s"},
    {0x1320, "exec_program_cd_wait", "s"},
    {0x1324, "exec_program_save_wait", "s"},
    {0x1325, "exec_program_in_wait", "ss"},
    {0x1326, "exec_program_cd_in_wait", "ss"},
    {0x1327, "exec_program_save_in_wait", "ss"},
    {0x132D, "voice_heard_women", ""},
    {0x1506, "page_len_x", "v"},
    {0x1507, "page_len_y", "v"},
    {0x1508, "page_get_free_number", ""},
    {0x150A, "page_type", "v"},
    {0x1605, "sprite_get_free_number", ""},
    {0x160F, "sprite_get_pos_x", "v"},
    {0x1610, "sprite_get_pos_y", "v"},
    {0x1613, "sprite_state", "v"},
    {0x2001, "rgb", "vvv"},
    {0x2006, "grp_point_get", "vvv"},
    {0x2010, "pic_len_x", "s"},
    {0x2011, "pic_len_y", "s"},
    {0x2012, "pic_has_transparency", "s"},
    {0x2013, "pic_is_truecolor", "s"},
    {0x2029, "palette_index", "v"},
    {0x202E, "cg_count", "s"},
    {0x202F, "cg_name", "sv"},
    {0x2101, "clock", ""},
    {0x2105, "date_hour", ""},
};

// Code -> row index, built once. -1 = no row.
struct CodeIndex {
    // Builds a direct table over all 65536 codes so that a lookup is one array read with no
    // search. Positions are stored as int16_t, which holds them while a table has at most 32767
    // rows; both tables here are far smaller.
    explicit CodeIndex(std::span<const CodeInfo> rows)
    {
        // Filled first so that every code absent from rows reads as -1.
        index.fill(-1);
        // A code listed in two rows ends up mapped to the later row, and the earlier one becomes
        // unreachable by code.
        for (size_t i = 0; i < rows.size(); ++i)
            index[rows[i].code] = static_cast<int16_t>(i);
    }
    // 2 bytes per entry, 128 KiB per table; any uint16_t is in range, so lookups need no bounds
    // check.
    std::array<int16_t, 65536> index;
};

// A function-local static: built once on the first lookup, with the language guaranteeing a single
// initialisation even if first calls race, so the fill costs nothing until a code is looked up.
const CodeIndex& statement_index_table()
{
    // Constructed from kStatements through the span constructor, which covers every row of the
    // array.
    static const CodeIndex table(kStatements);
    return table;
}

// The same for value codes, in a separate array so the two tables' codes never collide.
const CodeIndex& value_index_table()
{
    // Indexes kValues only; a code that exists only as a statement reads -1 here.
    static const CodeIndex table(kValues);
    return table;
}

// Linear scan comparing whole names, so its cost grows with the table, unlike the code lookups;
// the first matching row is returned, and nullptr when none matches, including for an empty name
// since no row has one.
const CodeInfo* find_by_name(std::span<const CodeInfo> rows, std::string_view name)
{
    auto found = std::find_if(rows.begin(), rows.end(), [&](const CodeInfo& row) { return row.name == name; });
    // &*found gives a pointer into the array itself, so it stays valid after the call.
    return found == rows.end() ? nullptr : &*found;
}

}  // namespace

// Spans over the constexpr arrays, valid for the whole run; the positions in them are the indices
// returned below.
std::span<const CodeInfo> statement_codes() { return kStatements; }
// Each returned span covers every row of its table; its positions match value_index().
std::span<const CodeInfo> value_codes() { return kValues; }

// One array read. statement_index(0x0101) is 0, the expr_statement row being first, and
// statement_index(0x0102) is -1 since no row lists kExpressionClose.
int statement_index(uint16_t code) { return statement_index_table().index[code]; }
// value_index(0x1004) is 0, name_entry being the first value row.
int value_index(uint16_t code) { return value_index_table().index[code]; }

// For 0x04FF the result points at the jump row, whose shape "t" is one 4-byte code position.
const CodeInfo* find_statement(uint16_t code)
{
    // A negative index means no row; it is tested before indexing, as -1 would read before the
    // array.
    const int index = statement_index(code);
    return index < 0 ? nullptr : &kStatements[index];
}

// For 0x2001 the result is the rgb row, shape "vvv": three values.
const CodeInfo* find_value(uint16_t code)
{
    // A value code with no row, such as 0x1001, which is only a statement, gives nullptr.
    const int index = value_index(code);
    return index < 0 ? nullptr : &kValues[index];
}

// Name lookups return pointers into the same arrays, so find_statement("jump") and
// find_statement(0x04FF) give the same pointer.
const CodeInfo* find_statement(std::string_view name) { return find_by_name(kStatements, name); }
// find_value("rand") gives the 0x1011 row with shape "v".
const CodeInfo* find_value(std::string_view name) { return find_by_name(kValues, name); }

// Maps the control byte that follows statement 0x0303 to the shape of the operands after it; byte
// 20 gives "sv", a string then a value, and byte 27 gives four values.
const char* message_control_shape(uint8_t control)
{
    switch (control) {
    // Controls with no operands return an empty shape, which callers must tell apart from nullptr.
    case 16: case 17: case 18: case 21: case 22: case 29: return "";
    // Bytes 19 and 26 take one string, which may also be the kStringVariablePrefix form naming a
    // variable.
    case 19: case 26: return "s";
    case 20: return "sv";
    case 23: return "v";
    case 24: case 28: return "vv";
    case 27: return "vvvv";
    // Every other byte, including 0 to 15, 25 and 30 to 255, has no known shape.
    default: return nullptr;
    }
}

}  // namespace r72
