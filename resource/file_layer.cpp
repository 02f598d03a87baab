// The file layer: name resolution, opening with the retry prompt, and the
// stream operations inside the busy bracket.
//
// Resolution leaves two results for the open that follows it: the pending
// offset (where an archive member starts) and the size (the member's size,
// or -1 until the opened file's length is known). A resolve and its open
// must therefore not be interleaved with another resolve.
//
// An open resolves and opens in one pass: a loose file is a hit when it
// opens, an archive member is read from the archive kept open by its slot.
// Streams read at their own position through a buffer of their own
// (positioned reads), so the archive is not opened once per member: 145
// opens of the sample game's system archive in its play-through become 2
// (one per registration).
#include "resource/file_layer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/file_stamp.h"
#include "host/io_busy.h"
#include "host/platform.h"
#include "host/sjis.h"
#include "resource/archive.h"
#include "resource/file_name.h"

namespace r72 {

struct FileStream {
    std::shared_ptr<ReadOnlyFile> file;  // reading
    std::FILE* written = nullptr;        // a writing mode
    int64_t position = 0;                // in the underlying file
    int64_t buffer_start = 0;
    size_t buffer_size = 0;
    std::vector<uint8_t> buffer;
};

namespace {

// Reads shorter than this go through the stream's buffer, as stdio would.
constexpr size_t stream_buffer_size = 4096;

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

// A candidate on disk: with `open_it` the file is opened (the open is the
// test that it reads), else it is checked for reading.
std::optional<SlotHit> on_disk(std::string_view name, bool open_it)
{
    if (open_it) {
        std::string path;
        if (std::shared_ptr<ReadOnlyFile> file = disk_file_open(name, &path)) return SlotHit{path, 0, -1, file};
        return std::nullopt;
    }
    std::string path = disk_path_find(name);
    if (disk_file_readable(path)) return SlotHit{std::move(path), 0, -1, nullptr};
    return std::nullopt;
}

// Resolution. A writing open never lands in an archive: it would write over
// the archive's other members. With `open_it` (a reading open) the hit
// holds the open file.
std::optional<SlotHit> find(std::string_view name, bool for_writing, bool open_it)
{
    if (state.path_override_hook) {
        const std::string overridden = state.path_override_hook(name);
        if (!overridden.empty())
            if (std::optional<SlotHit> hit = on_disk(overridden, open_it)) return hit;
    }
    if (std::optional<SlotHit> hit = on_disk(name, open_it)) return hit;
    return pak_lookup(name, !for_writing, open_it);
}

// Resolves into the state; the open file of the hit, if any. `readable`
// tells whether the name was found in something that reads now (a loose
// file checked for reading, or an archive that is open).
std::shared_ptr<ReadOnlyFile> resolve(std::string_view requested, bool for_writing, bool open_it,
                                      bool* readable = nullptr)
{
    const std::string_view name = without_prefix(requested);
    state.pending_offset = 0;
    state.size = -1;
    std::optional<SlotHit> hit;
    {
        // A lookup may open an archive again: no timer callback reads
        // files in the middle of it.
        IoBusy busy;
        hit = find(name, for_writing, open_it);
    }
    if (readable) *readable = hit && (hit->file || hit->size == -1);
    if (!hit) {
        state.resolved = for_writing ? disk_path_for_writing(name) : std::string(name);
        return nullptr;
    }
    state.pending_offset = hit->offset;
    state.size = hit->size;
    state.resolved = std::move(hit->path);
    return std::move(hit->file);
}

// Opens a path that resolution gave (or a retry asks for again).
std::shared_ptr<ReadOnlyFile> open_path(const std::string& path)
{
    IoBusy busy;
    if (std::shared_ptr<ReadOnlyFile> file = ReadOnlyFile::open(path)) return file;
    // A file that appeared since the lookup, under another case.
    const std::string found = disk_path_find(path);
    return found.empty() ? nullptr : ReadOnlyFile::open(found);
}

std::FILE* open_for_writing(const std::string& path, const char* mode)
{
    IoBusy busy;
    if (std::FILE* file = std::fopen(path.c_str(), mode)) return file;
    const std::string found = disk_path_find(path);
    return found.empty() ? nullptr : std::fopen(found.c_str(), mode);
}

// One try at opening what resolution gave: the open file of the hit, else
// the path.
FileStream* try_open(const std::string& path, std::shared_ptr<ReadOnlyFile> file, const char* mode)
{
    auto stream = std::make_unique<FileStream>();
    if (writing_mode(mode))
        stream->written = open_for_writing(path, mode);
    else
        stream->file = file ? std::move(file) : open_path(path);
    return stream->written || stream->file ? stream.release() : nullptr;
}

// Reads from the stream's position, through its buffer for short reads.
size_t read_bytes(FileStream& stream, uint8_t* out, size_t wanted)
{
    size_t done = 0;
    while (done < wanted) {
        const int64_t into_buffer = stream.position - stream.buffer_start;
        if (into_buffer >= 0 && static_cast<uint64_t>(into_buffer) < stream.buffer_size) {
            const size_t piece = std::min(wanted - done, stream.buffer_size - static_cast<size_t>(into_buffer));
            std::memcpy(out + done, stream.buffer.data() + into_buffer, piece);
            done += piece;
            stream.position += static_cast<int64_t>(piece);
            continue;
        }
        if (wanted - done >= stream_buffer_size) {
            const size_t got = stream.file->read_at(stream.position, out + done, wanted - done);
            done += got;
            stream.position += static_cast<int64_t>(got);
            break;
        }
        stream.buffer.resize(stream_buffer_size);
        stream.buffer_start = stream.position;
        stream.buffer_size = stream.file->read_at(stream.position, stream.buffer.data(), stream_buffer_size);
        if (stream.buffer_size == 0) break;
    }
    return done;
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
    const bool for_writing = writing_mode(mode);
    std::shared_ptr<ReadOnlyFile> found = resolve(name, for_writing, !for_writing);
    const std::string path = state.resolved;
    FileStream* stream = try_open(path, std::move(found), mode);
    while (!stream && prompt) {
        if (!ask_retry(path)) engine_exit(1);
        retry_pause();
        stream = try_open(path, nullptr, mode);
    }
    if (!stream) return nullptr;
    if (state.size == -1) {
        if (stream->file) {
            state.size = static_cast<int32_t>(std::min<int64_t>(stream->file->size(), INT32_MAX));
        } else {
            IoBusy busy;
            std::fseek(stream->written, 0, SEEK_END);
            state.size = static_cast<int32_t>(std::min<long>(std::ftell(stream->written), INT32_MAX));
            std::fseek(stream->written, 0, SEEK_SET);
        }
    }
    if (state.pending_offset != 0) file_seek(stream, static_cast<long>(state.pending_offset), SEEK_SET);
    state.pending_offset = 0;
    return stream;
}

}  // namespace

const std::string& file_resolve(std::string_view name)
{
    resolve(name, false, false);
    return state.resolved;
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
    if (stream->written) return std::fread(buffer, size, count, stream->written);
    if (size == 0 || count == 0) return 0;
    return read_bytes(*stream, static_cast<uint8_t*>(buffer), size * count) / size;
}

int file_seek(FileStream* stream, long offset, int origin)
{
    IoBusy busy;
    if (stream->written) return std::fseek(stream->written, offset, origin);
    int64_t base = 0;
    if (origin == SEEK_CUR) base = stream->position;
    else if (origin == SEEK_END) base = stream->file->size();
    else if (origin != SEEK_SET) return -1;
    if (base + offset < 0) return -1;
    stream->position = base + offset;
    return 0;
}

long file_tell(FileStream* stream)
{
    IoBusy busy;
    if (stream->written) return std::ftell(stream->written);
    return static_cast<long>(stream->position);
}

int file_close(FileStream* stream)
{
    IoBusy busy;
    const int result = stream->written ? std::fclose(stream->written) : 0;
    delete stream;
    return result;
}

int file_exists(std::string_view name)
{
    bool readable = false;
    resolve(name, false, false, &readable);
    return readable ? 1 : 0;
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
    disk_path_forget();
}

}  // namespace r72
