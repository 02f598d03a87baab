/*
 * Maps the statement codes of the skip, auto and read-skip modes to handlers in skip_modes and
 * read_data, and each handler ignores its code argument. The three codes that switch a mode on
 * also call modes_announce. 0x1129 reads a file name operand from the script and adds it to the
 * read-data exclusions.
 */
#include "save/mode_codes.h"

#include "engine/interpreter.h"
#include "save/read_data.h"
#include "save/skip_modes.h"

namespace r72 {

void mode_codes_install()
{
    statement_handler_set(0x1107, [](uint16_t) { skip_on(); modes_announce(); });
    statement_handler_set(0x1108, [](uint16_t) { modes_stop(); });
    statement_handler_set(0x1109, [](uint16_t) { skip_forbid(true); });
    statement_handler_set(0x110A, [](uint16_t) { skip_forbid(false); });
    statement_handler_set(0x1121, [](uint16_t) { auto_on(); modes_announce(); });
    statement_handler_set(0x1123, [](uint16_t) { auto_forbid(true); });
    statement_handler_set(0x1124, [](uint16_t) { auto_forbid(false); });
    statement_handler_set(0x1125, [](uint16_t) { read_skip_forbid(true); });
    statement_handler_set(0x1126, [](uint16_t) { read_skip_forbid(false); });
    statement_handler_set(0x1127, [](uint16_t) { read_skip_on(); modes_announce(); });
    statement_handler_set(0x1128, [](uint16_t) { caps_mode_on(); });
    // The name is cut to exclusion_name_max bytes, and a duplicate is ignored inside
    // read_data_exclude.
    statement_handler_set(0x1129, [](uint16_t) { read_data_exclude(scr_get_string()); });
    statement_handler_set(0x112A, [](uint16_t) { modes_off_caps(); });
    // Replaces the read data with an empty block; the reset reaches the file only at the next
    // ar_write.
    statement_handler_set(0x112B, [](uint16_t) { ar_reset(); });
    statement_handler_set(0x112C, [](uint16_t) { instant_text_set(true); });
    statement_handler_set(0x112D, [](uint16_t) { instant_text_set(false); });
}

}  // namespace r72
