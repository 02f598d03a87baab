// The archive slot table. Each of the 8 slots holds a registered folder or
// a registered archive with its directory; lookups run slot by slot and the
// first hit wins.
#include "resource/archive.h"

#include <array>
#include <cstdio>

#include "host/boxes.h"
#include "host/engine_exit.h"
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

std::optional<SlotHit> lookup_in(const Slot& slot, std::string_view name)
{
    if (!slot.folder_path.empty()) {
        const std::string path = disk_path_find(slot.folder_path + "\\" + std::string(name));
        if (disk_file_readable(path)) return SlotHit{path, 0, -1};
        return std::nullopt;
    }
    if (!slot.has_directory) return std::nullopt;
    const std::optional<size_t> index = archive_directory_find(slot.directory, name);
    if (!index) return std::nullopt;
    const uint32_t start = slot.directory.offset(*index);
    return SlotHit{slot.disk_path, start, static_cast<int32_t>(slot.directory.offset(*index + 1) - start)};
}

}  // namespace

void pak_register(std::string_view archive_path)
{
    pak_unregister(archive_path);
    Slot& slot = take_free_slot();
    slot.archive_path = archive_path;
    slot.disk_path = disk_path_find(archive_path);
    if (slot.disk_path.empty()) return;
    std::string error;
    slot.has_directory = archive_directory_load(slot.disk_path, slot.directory, error);
    if (!slot.has_directory) {
        slot.directory = {};
        if (disk_file_readable(slot.disk_path)) report_damaged(slot.archive_path, error);
    }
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

std::optional<SlotHit> pak_lookup(std::string_view name, bool include_archives)
{
    for (const Slot& slot : slots) {
        if (slot.free() || (!include_archives && slot.folder_path.empty())) continue;
        if (std::optional<SlotHit> hit = lookup_in(slot, name)) return hit;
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
