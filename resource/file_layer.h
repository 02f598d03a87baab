// The file layer: every data file of a game is opened by name through it.
// A name is looked up, in this order, through the path override hook (the
// save folder once the standard archives are registered), loose in the
// current folder, then in the registered folders and archives slot by slot.
// An archive member opens as the archive file positioned at the member's
// first byte; file_size() then gives the member's size.
//
// Names are Shift-JIS, as scripts write them, with `\` (or `/`) between
// folders. On disk, folders and files are matched without regard to ASCII
// case, and a name stored on disk in Shift-JIS or in UTF-8 is found either
// way.
//
// Every open, read, seek and close runs inside the busy bracket
// (host/io_busy.h), so the timer's callbacks never interleave with them.
//
// Archives stay open while they are registered and members are read from
// them at their positions; an archive replaced on disk is opened again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace r72 {

class ReadOnlyFile;

// An open file of the layer: a member of an open archive or a file of its
// own, read through a small buffer; a writing mode writes a new file.
struct FileStream;

// Called with the path that failed to open; nonzero asks for another try.
using OpenFailureHook = int (*)(std::string_view path);
// Called with the requested name; returns a path to try first (empty: none).
using PathOverrideHook = std::string (*)(std::string_view name);

// Resolves `name`: the path to open. Sets the pending member offset and
// file_size() as a side effect. The text stays valid until the next call.
const std::string& file_resolve(std::string_view name);

// Opens `name` with the stdio `mode`. When the open fails the failure hook,
// or else the retry prompt "ファイル[%s]が開けません\nリトライしますか？",
// decides: retry as often as asked, else engine_exit(1). Never returns null.
// A writing mode never resolves into an archive.
FileStream* file_open(std::string_view name, const char* mode = "rb");
// The same without the prompt: null when the open fails.
FileStream* file_open_quiet(std::string_view name, const char* mode = "rb");

// Size of what the latest file_open or file_open_quiet opened: the member's
// size for an archive member, else the file's length.
int32_t file_size();

size_t file_read(void* buffer, size_t size, size_t count, FileStream* stream);
// Absolute in the underlying file: inside a member, add the member's start.
int file_seek(FileStream* stream, long offset, int origin);
// The position in the underlying file.
long file_tell(FileStream* stream);
int file_close(FileStream* stream);

// 1 when the name resolves to something that opens for reading, else 0.
int file_exists(std::string_view name);
// While `name` is not found, the retry decision of file_open (the failure
// hook, or the retry prompt). False when the player gives up: the caller
// ends the engine in its own words.
bool file_wait_until_found(std::string_view name);

// Opens `name` with the retry prompt and reads all of it (file_size()
// bytes). For callers that take whole files (scripts, pictures, settings).
std::vector<uint8_t> file_read_whole(std::string_view name);

// The name with its extension replaced by `extension` (without a dot):
// "@pic\a.ed8" + "JPG" gives "@pic\a.JPG", "abc..txt" + "wav" gives
// "abc.wav"; a name without base name ("dir\") comes back unchanged. The
// text stays valid until the next call.
const std::string& name_with_ext(std::string_view name, std::string_view extension);

void file_set_open_failure_hook(OpenFailureHook hook);
void file_set_path_override_hook(PathOverrideHook hook);
OpenFailureHook file_open_failure_hook();
PathOverrideHook file_path_override_hook();

// The save folder (a host path; empty: none). The path override hook
// save_folder_override maps a name to the file of the same name in it.
void file_set_save_folder(std::string folder);
const std::string& file_save_folder();
std::string save_folder_override(std::string_view name);

// The host path that `name` (Shift-JIS, `\` or `/` between folders) stands
// for on disk, matched without case and in either encoding; empty when no
// such file or folder exists. Relative names start in the current folder.
std::string disk_path_find(std::string_view name);
// True when the host path names a regular file that opens for reading
// (tried inside the busy bracket and closed again).
bool disk_file_readable(const std::string& host_path);
// Opens the file that `name` stands for on disk (found as disk_path_find
// finds it) and sets `path` to its host path; null when there is none or it
// does not open.
std::shared_ptr<ReadOnlyFile> disk_file_open(std::string_view name, std::string* path = nullptr);
// The host path to create `name` at: existing folders are matched as above
// and a new final name is written in UTF-8.
std::string disk_path_for_writing(std::string_view name);

// Forgets the folder listings kept (they are checked against the folders'
// stamps on every use; this only frees them).
void disk_path_forget();

// Resets the layer: no hooks, no save folder, no pending offset, the slot
// table cleared, no folder listings kept (for tests and a fresh start).
void file_layer_reset();

}  // namespace r72
