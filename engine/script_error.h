// The script error report: in debug mode a message box with the text and
// the script source trace; OK goes on, Cancel saves the host's settings and
// ends the engine with code 1. Out of debug mode nothing is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace r72 {

// Texts are Shift-JIS.
void script_error_report(std::string_view message_sjis);
// "%s[%04X]命令コードが不明です。" with `where` (UTF-8, converted only when
// the report is shown) and the code.
void script_bad_code(uint16_t code, const char* where_utf8);
// script_error_report of a printf-style UTF-8 format, converted to Shift-JIS.
// Arguments given as %s must already be Shift-JIS (file and function names).
void script_error_reportf(const char* format_utf8, ...);

// The report's text for the current frames (without showing it).
std::string script_error_text(std::string_view message_sjis);

// Debug mode: the --debug option unless set explicitly.
bool script_debug_mode();
void script_set_debug_mode(bool on);

}  // namespace r72
