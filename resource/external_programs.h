// Starting other programs and help files on behalf of the scripts and the
// game menu. Paths are written as the games write them ("MANUAL\INDEX.HTM",
// "C:\" for the drive root): "\" separates folders, letter case does not
// matter, and a drive prefix stands for the game folder.
//
// Every start returns 1 when the program started, 0 when not (the value
// functions of the scripts turn this into 0 for started, 1 for failed).
// Before each start the window leaves full screen.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace r72 {

// Opens the file with its associated program. A file that cannot be read
// is reported ("外部プログラムの起動に失敗しました。...") and gives 0.
int exec_program(std::string_view path);
// The same, then waits until the started process has ended.
int exec_program_wait(std::string_view path);
// Starts `command` as a new process in `folder` (a trailing "\" makes no
// difference). The command names the program; when it begins with a
// double quote, the quoted part names the program and the words after it
// are its arguments. A folder that cannot be entered is reported as above.
int exec_program_in(std::string_view folder, std::string_view command);
int exec_program_in_wait(std::string_view folder, std::string_view command);

// The variants on the disc folder (setting "CDROM") and the save folder
// (setting "SaveDir"), each "C:\" when missing, put before the path or
// the folder.
int exec_program_cd(std::string_view path);
int exec_program_cd_wait(std::string_view path);
int exec_program_cd_in(std::string_view folder, std::string_view command);
int exec_program_cd_in_wait(std::string_view folder, std::string_view command);
int exec_program_save(std::string_view path);
int exec_program_save_wait(std::string_view path);
int exec_program_save_in(std::string_view folder, std::string_view command);
int exec_program_save_in_wait(std::string_view folder, std::string_view command);

// The disc folder and the save folder for programs, ending with "\".
std::string program_disc_folder();
std::string program_save_folder();

// Opens the game's help file (HELPNAME): a ".hlp" file with the help
// viewer, another extension with exec_program, no extension: nothing.
void help_open(std::string_view help_name);

// What a waiting start does in each pass while the program runs (the
// engine's message pump). Null waits without pumping.
void exec_set_wait_pump(void (*pump)());

// A path as the games write it, as a path on this system: separators
// turned, a drive prefix taken as the current folder, each name matched
// without regard to letter case where the exact name does not exist.
std::filesystem::path program_host_path(std::string_view path);

}  // namespace r72
