// Writing a whole file so that readers and crashes see either the old or
// the new contents, never a part.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace r72 {

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path`. With `durable`, the data and the rename are forced to the disk
// before it returns. False when the file cannot be written (the old file
// is left as it was). A file that holds `bytes` already (as read, or as
// kept by atomic_file_read while the file's stamp stays) is left as it is,
// unless this process wrote it without forcing it to the disk and `durable`
// asks for that now.
bool atomic_file_write(const std::filesystem::path& path, std::string_view bytes, bool durable);

// Reads a whole file; false when it does not open. The bytes are kept and
// served again while the file's stamp stays, so a file read or written
// over and over is read from the disk once.
bool atomic_file_read(const std::filesystem::path& path, std::string& bytes);

// Forgets the files kept by atomic_file_read and atomic_file_write (their
// stamps are checked on every use; this only frees them).
void atomic_file_forget();

// Off, no write is forced to the disk, whatever its `durable` says, and a
// write that would leave the file as it is is not made: for a run whose
// files need not outlive the machine (a headless run). On by default.
void atomic_file_set_durability(bool on);

// Removes from `folder` the temporary files that atomic_file_write leaves
// when the process dies before the rename: ".NAME.XXXXXX" (six letters or
// digits) for a NAME that `own` accepts. Other files are left alone.
void atomic_file_remove_stale(const std::filesystem::path& folder, bool (*own)(std::string_view name));

// Simulates a disk that fills up: the next writes stop after `bytes` bytes
// of the temporary file and fail, as a full disk or a crash would leave
// them. -1 (the default) writes normally. For tests.
void atomic_file_fail_after(long long bytes);

}  // namespace r72
