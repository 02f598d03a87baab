// The file layer: name resolution, opening with the retry prompt, and the
// stream operations inside the busy bracket.
//
// Resolution leaves two results for the open that follows it: the pending
// offset (where an archive member starts) and the size (the member's size,
// or -1 until the opened file's length is known). A resolve and its open
// must therefore not be interleaved with another resolve.
#include "resource/file_layer.h"

#include <algorithm>
#include <climits>

#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/io_busy.h"
#include "host/platform.h"
#include "host/sjis.h"
#include "resource/archive.h"
#include "resource/file_name.h"

namespace r72 {

namespace {

// Virtual time a headless retry takes, so that a run whose retry prompt is
// always answered OK still reaches its time limit instead of spinning.
constexpr uint32_t headless_retry_pause_ms = 1000;

struct LayerState {
    uint32_t pending_offset = 0;
    int32_t size = -1;
    OpenFailureHook open_failure_hook = nullptr;
    PathOverrideHook path_override_hook = nullptr;
    std::string save_folder;
    std::string resolved;
    std::string renamed;
};

LayerState state;

bool writing_mode(const char* mode)
{
    return std::string_view(mode).find_first_of("wa+") != std::string_view::npos;
}

// The name after an "@...:" prefix.
std::string_view without_prefix(std::string_view name)
{
    if (!name.empty() && name[0] == '@') {
        const size_t colon = name.rfind(':');
        if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
    }
    return name;
}

// Resolution. A writing open never lands in an archive: it would write over
// the archive's other members.
const std::string& resolve(std::string_view requested, bool for_writing)
{
    const std::string_view name = without_prefix(requested);
    state.pending_offset = 0;
    state.size = -1;
    if (state.path_override_hook) {
        const std::string path = disk_path_find(state.path_override_hook(name));
        if (disk_file_readable(path)) return state.resolved = path;
    }
    const std::string loose = disk_path_find(name);
    if (disk_file_readable(loose)) return state.resolved = loose;
    if (const std::optional<SlotHit> hit = pak_lookup(name, !for_writing)) {
        state.pending_offset = hit->offset;
        state.size = hit->size;
        return state.resolved = hit->path;
    }
    return state.resolved = for_writing ? disk_path_for_writing(name) : std::string(name);
}

std::FILE* open_path(const std::string& path, const char* mode)
{
    IoBusy busy;
    if (std::FILE* file = std::fopen(path.c_str(), mode)) return file;
    // A file that appeared since the lookup, under another case.
    const std::string on_disk = disk_path_find(path);
    return on_disk.empty() ? nullptr : std::fopen(on_disk.c_str(), mode);
}

// The path for a message box: host paths are UTF-8, names from scripts
// Shift-JIS.
std::string shown_path(const std::string& path)
{
    const bool ascii = std::all_of(path.begin(), path.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    return !ascii && valid_utf8(path) ? utf8_to_sjis(path) : path;
}

int ask_retry(const std::string& path)
{
    if (state.open_failure_hook) return state.open_failure_hook(path);
    return confirm_box(utf8_to_sjis("ファイル[") + shown_path(path) +
                       utf8_to_sjis("]が開けません\nリトライしますか？"));
}

void retry_pause()
{
    if (host_installed() && host().virtual_clock) host().clock->sleep(headless_retry_pause_ms);
}

FileStream* open_resolved(std::string_view name, const char* mode, bool prompt)
{
    const std::string path = resolve(name, writing_mode(mode));
    std::FILE* file = open_path(path, mode);
    while (!file && prompt) {
        if (!ask_retry(path)) engine_exit(1);
        retry_pause();
        file = open_path(path, mode);
    }
    if (!file) return nullptr;
    IoBusy busy;
    if (state.size == -1) {
        std::fseek(file, 0, SEEK_END);
        state.size = static_cast<int32_t>(std::min<long>(std::ftell(file), INT32_MAX));
        std::fseek(file, 0, SEEK_SET);
    }
    if (state.pending_offset != 0) std::fseek(file, static_cast<long>(state.pending_offset), SEEK_SET);
    state.pending_offset = 0;
    return file;
}

}  // namespace

const std::string& file_resolve(std::string_view name)
{
    return resolve(name, false);
}

FileStream* file_open(std::string_view name, const char* mode)
{
    return open_resolved(name, mode, true);
}

FileStream* file_open_quiet(std::string_view name, const char* mode)
{
    return open_resolved(name, mode, false);
}

int32_t file_size()
{
    return state.size;
}

size_t file_read(void* buffer, size_t size, size_t count, FileStream* stream)
{
    IoBusy busy;
    return std::fread(buffer, size, count, stream);
}

int file_seek(FileStream* stream, long offset, int origin)
{
    IoBusy busy;
    return std::fseek(stream, offset, origin);
}

long file_tell(FileStream* stream)
{
    IoBusy busy;
    return std::ftell(stream);
}

int file_close(FileStream* stream)
{
    IoBusy busy;
    return std::fclose(stream);
}

int file_exists(std::string_view name)
{
    return disk_file_readable(file_resolve(name)) ? 1 : 0;
}

bool file_wait_until_found(std::string_view name)
{
    while (!file_exists(name)) {
        if (!ask_retry(file_resolve(name)))
            return false;
        retry_pause();
    }
    return true;
}

std::vector<uint8_t> file_read_whole(std::string_view name)
{
    FileStream* stream = file_open(name, "rb");
    std::vector<uint8_t> data(static_cast<size_t>(std::max(file_size(), 0)));
    data.resize(file_read(data.data(), 1, data.size(), stream));
    file_close(stream);
    return data;
}

const std::string& name_with_ext(std::string_view name, std::string_view extension)
{
    std::string prefix;
    if (!name.empty() && name[0] == '@') {
        prefix = "@";
        name.remove_prefix(1);
        if (!name.empty() && name[0] == '"') name.remove_prefix(1);
    }
    const NameParts parts = split_name(name);
    if (parts.base.empty()) return state.renamed = std::string(name);
    std::string_view base = parts.base;
    if (base.back() == '.') base.remove_suffix(1);
    state.renamed = prefix;
    state.renamed.append(parts.drive).append(parts.directory).append(base).append(".").append(extension);
    return state.renamed;
}

void file_set_open_failure_hook(OpenFailureHook hook)
{
    state.open_failure_hook = hook;
}
void file_set_path_override_hook(PathOverrideHook hook)
{
    state.path_override_hook = hook;
}
OpenFailureHook file_open_failure_hook()
{
    return state.open_failure_hook;
}
PathOverrideHook file_path_override_hook()
{
    return state.path_override_hook;
}

void file_set_save_folder(std::string folder)
{
    state.save_folder = std::move(folder);
}
const std::string& file_save_folder()
{
    return state.save_folder;
}

std::string save_folder_override(std::string_view name)
{
    if (state.save_folder.empty()) return {};
    return state.save_folder + "/" + std::string(file_name_part(name));
}

void file_layer_reset()
{
    state = LayerState{};
    pak_clear();
}

}  // namespace r72
