// The archive slot table. Each of the 8 slots holds a registered folder or
// a registered archive with its directory; lookups run slot by slot and the
// first hit wins.
#include "resource/archive.h"

#include <array>
#include <cstdio>

#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/file_stamp.h"
#include "host/io_busy.h"
#include "host/sjis.h"
#include "resource/archive_directory.h"
#include "resource/file_layer.h"

namespace r72 {

namespace {

struct Slot {
    std::string archive_path;  // as registered
    std::string folder_path;   // as registered, without trailing separators
    std::string disk_path;     // where the archive was found on disk
    bool has_directory = false;
    ArchiveDirectory directory;
    std::shared_ptr<ReadOnlyFile> file;  // the archive the directory was read from
    bool settled = false;                // the file's stamp tells every later change
    std::optional<FileStamp> reported;   // the version whose damage was reported

    bool free() const { return archive_path.empty() && folder_path.empty(); }
};

std::array<Slot, archive_slot_count> slots;

Slot& take_free_slot()
{
    for (Slot& slot : slots)
        if (slot.free()) return slot;
    error_box(utf8_to_sjis("圧縮ファイルの登録数が多すぎます"));
    engine_exit(1);
}

void report_damaged(const std::string& path, const std::string& detail)
{
    std::fprintf(stderr, "r72: archive %s: %s\n", path.c_str(), detail.c_str());
    error_box(utf8_to_sjis("圧縮ファイル[") + path + utf8_to_sjis("]の目録が壊れています\n") + detail);
}

// Opens the archive and reads its directory. A damaged directory is
// reported (once per version of the file) and leaves the slot without one.
void load(Slot& slot)
{
    IoBusy busy;
    const int64_t clock = file_clock_now();
    slot.file = ReadOnlyFile::open(slot.disk_path);
    slot.has_directory = false;
    slot.directory = {};
    if (!slot.file) return;
    slot.settled = stamp_settled(slot.file->stamp(), clock);
    uint64_t at = 0;
    const ReadOnlyFile& file = *slot.file;
    const ArchiveReader read = [&](void* buffer, size_t size) {
        const bool whole = file.read_at(static_cast<int64_t>(at), buffer, size) == size;
        at += size;
        return whole;
    };
    std::string error;
    slot.has_directory = archive_directory_read(read, static_cast<uint64_t>(file.size()), slot.directory, error);
    if (!slot.has_directory) {
        slot.directory = {};
        if (slot.reported != slot.file->stamp()) report_damaged(slot.archive_path, error);
        slot.reported = slot.file->stamp();
    }
}

// Before a lookup: an archive that changed on disk is read again; one that
// is gone keeps its directory, and its members open by path (and fail)
// until it is back.
void refresh(Slot& slot)
{
    if (slot.disk_path.empty()) return;
    std::optional<FileStamp> stamp;
    {
        IoBusy busy;
        stamp = file_stamp(slot.disk_path);
    }
    if (!stamp) {
        slot.file.reset();
        return;
    }
    if (!slot.file || !slot.settled || slot.file->stamp() != *stamp) load(slot);
}

std::optional<SlotHit> lookup_in(Slot& slot, std::string_view name, bool open_files)
{
    if (!slot.folder_path.empty()) {
        const std::string below = slot.folder_path + "\\" + std::string(name);
        if (open_files) {
            std::string path;
            if (std::shared_ptr<ReadOnlyFile> file = disk_file_open(below, &path))
                return SlotHit{std::move(path), 0, -1, std::move(file)};
            return std::nullopt;
        }
        const std::string path = disk_path_find(below);
        if (disk_file_readable(path)) return SlotHit{path, 0, -1, nullptr};
        return std::nullopt;
    }
    refresh(slot);
    if (!slot.has_directory) return std::nullopt;
    const std::optional<size_t> index = archive_directory_find(slot.directory, name);
    if (!index) return std::nullopt;
    const uint32_t start = slot.directory.offset(*index);
    return SlotHit{slot.disk_path, start, static_cast<int32_t>(slot.directory.offset(*index + 1) - start), slot.file};
}

}  // namespace

void pak_register(std::string_view archive_path)
{
    pak_unregister(archive_path);
    Slot& slot = take_free_slot();
    slot.archive_path = archive_path;
    slot.disk_path = disk_path_find(archive_path);
    if (!slot.disk_path.empty()) load(slot);
}

void pak_register_folder(std::string_view folder_path)
{
    while (folder_path.size() > 1 && (folder_path.back() == '\\' || folder_path.back() == '/'))
        folder_path.remove_suffix(1);
    pak_unregister(folder_path);
    Slot& slot = take_free_slot();
    slot.folder_path = folder_path;
}

void pak_unregister(std::string_view path)
{
    for (Slot& slot : slots)
        if (!slot.free() && (slot.archive_path == path || slot.folder_path == path)) slot = Slot{};
}

void pak_clear()
{
    for (Slot& slot : slots) slot = Slot{};
}

std::optional<SlotHit> pak_lookup(std::string_view name, bool include_archives, bool open_files)
{
    for (Slot& slot : slots) {
        if (slot.free() || (!include_archives && slot.folder_path.empty())) continue;
        if (std::optional<SlotHit> hit = lookup_in(slot, name, open_files)) return hit;
    }
    return std::nullopt;
}

int pak_slots_used()
{
    int used = 0;
    for (const Slot& slot : slots) used += !slot.free();
    return used;
}

}  // namespace r72
