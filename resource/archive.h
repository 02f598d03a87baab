// The archive slot table: up to 8 registered archives (.PAK files) or
// folders, searched in slot order by the file layer. A registered archive
// stays open; each lookup in it first checks the archive's stamp, and an
// archive replaced or rewritten on disk is opened and read again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace r72 {

class ReadOnlyFile;

constexpr int archive_slot_count = 8;

// Registers an archive and loads its directory. A path that is already
// registered is replaced (one slot, fresh directory). An archive that cannot
// be opened keeps its slot without a directory; a damaged directory is
// reported with error_box naming the archive and is left out of lookups.
// No free slot: "圧縮ファイルの登録数が多すぎます" and engine_exit(1).
void pak_register(std::string_view archive_path);
// Registers a folder (trailing backslashes and slashes removed).
void pak_register_folder(std::string_view folder_path);
// Frees every slot whose archive or folder path equals `path` exactly.
void pak_unregister(std::string_view path);
// Frees every slot.
void pak_clear();

// Where a name was found by a slot lookup.
struct SlotHit {
    std::string path;     // host path of the archive, or of the file below a folder
    uint32_t offset = 0;  // archive members: where the data start
    int32_t size = -1;    // archive members: the member size, else -1
    // The open archive, or the file below a folder when the lookup was
    // asked to open it; null when the archive is not there now (it opens
    // by `path` once it is back).
    std::shared_ptr<ReadOnlyFile> file;
};

// The slot lookup of `name` (Shift-JIS) over the slots 0..7; the first hit
// wins. `include_archives` false searches the folder slots only. A file
// below a folder is a hit when it opens for reading; with `open_files` the
// hit holds it open.
std::optional<SlotHit> pak_lookup(std::string_view name, bool include_archives = true, bool open_files = false);

// Number of slots in use (for tests and diagnostics).
int pak_slots_used();

}  // namespace r72
