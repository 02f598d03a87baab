// The dialogs the save layer opens through the host's user interface: the
// hero name entry ("NAME_ENTRY"), the named save and load pickers and the
// screen capture's file picker. The pickers stay inside the save folder:
// a name is a plain file name, never a path.
#pragma once

#include <string>
#include <string_view>

namespace r72 {

// The hero name entry: the fields come in with the names (Shift-JIS) and
// go out edited; 0 decided, -1 cancelled. A name with characters that
// Shift-JIS cannot hold is refused with a message and asked again.
int name_entry_dialog(std::string& family, std::string& given);

// `path` comes in with the proposed file name (Shift-JIS; saving and the
// capture) and goes out as the chosen file's full path in the save folder.
bool named_save_dialog(std::string& path);
bool named_load_dialog(std::string& path);
bool capture_file_dialog(std::string& path);

// Why a typed file name cannot be used (UTF-8), or empty when it can: an
// empty name, a path separator, "." or "..", control characters, or a name
// too long for the file system.
std::string file_name_problem(std::string_view name);
// The name with `extension` added when it has no extension of its own.
std::string with_default_extension(std::string name, std::string_view extension);
// True when the text survives the trip to Shift-JIS and back.
bool sjis_can_hold(std::string_view utf8);

}  // namespace r72
