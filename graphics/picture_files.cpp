/*
 * Resolves script picture names to files, reads their kinds and sizes from file headers, and draws
 * them onto the current page. Each query keeps only its last answer in a one-entry memo in
 * PictureCaches, so repeated questions about the same picture avoid opening files again; drawing
 * refills the header memos. picture_resolve searches the extensions in a set order and, when
 * nothing is found, prompts until a file appears or the engine exits. picture_draw holds the
 * update lock while it dispatches on the kind and then reports the drawn rectangle as changed.
 * pictures_install hands picture_info and picture_draw to the graphics links.
 */
#include "graphics/picture_files.h"

#include <algorithm>
#include <vector>

#include "graphics/ed8_decode.h"
#include "graphics/edt_decode.h"
#include "graphics/graphics_links.h"
#include "graphics/picture_cache.h"
#include "graphics/jpeg_decode.h"
#include "graphics/picture_blit.h"
#include "graphics/picture_bytes.h"
#include "graphics/picture_page_draw.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/io_busy.h"
#include "host/platform.h"
#include "host/sjis.h"
#include "resource/file_layer.h"
#include "resource/file_name.h"

namespace r72 {

namespace {

// Difference images name their base; a chain longer than this is a loop.
constexpr int max_base_depth = 8;
// Virtual time a headless retry takes, so that a bounded run whose prompt
// is answered with retry still reaches its end.
constexpr uint32_t headless_retry_pause_ms = 1000;

// A one-entry memo: an unset name means nothing is held, and asking about a different name
// replaces the entry.
template <typename T>
struct CacheEntry {
    std::optional<std::string> name;
    T value{};
};

struct PictureCaches {
    CacheEntry<std::string> resolved;
    CacheEntry<int> truecolor;
    CacheEntry<std::optional<Ed8Header>> ed8;
    CacheEntry<std::optional<EdtHeader>> edt;
    CacheEntry<std::optional<std::pair<int32_t, int32_t>>> jpeg;  // compared without case
    CacheEntry<std::optional<std::string>> companion;
};

PictureCaches& caches()
{
    static PictureCaches storage;
    return storage;
}

// The update lock for the length of a draw, released also when the engine
// ends in the middle of one.
struct UpdateLock {
    UpdateLock() { update_lock(); }
    ~UpdateLock() { update_unlock(); }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
};

// The text after the last '.', cut at a '"', upper-cased.
std::string extension_of(std::string_view name)
{
    // rfind takes the last dot, so "A.B.EDT" gives "EDT"; a name without a dot gives an empty
    // extension.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string_view extension = name.substr(dot + 1);
    // A quote ends the extension, so `PIC.EDT"` gives "EDT".
    extension = extension.substr(0, extension.find('"'));
    return sjis_upper(extension);
}

bool same_without_case(std::string_view a, std::string_view b)
{
    return sjis_upper(a) == sjis_upper(b);
}

// `found` is written only on success, so a failed try leaves the caller's string unchanged.
bool exists_with_ext(std::string_view name, std::string_view extension, std::string& found)
{
    std::string candidate = name_with_ext(name, extension);
    if (!file_exists(candidate)) return false;
    found = std::move(candidate);
    return true;
}

// The search of picture_resolve; `unchanged` tries the name as it stands
// first when it has an extension.
std::optional<std::string> picture_search(std::string_view name, bool unchanged)
{
    std::string found;
    // A name with a dot that exists as given is used unchanged; otherwise each extension is
    // applied through name_with_ext.
    if (unchanged && name.find('.') != std::string_view::npos && file_exists(name)) return std::string(name);
    // A nonzero JPG_PRIORITY moves JPG ahead of EDT and ED8; EDT is always tried before ED8.
    const bool jpg_first = graphics_links().env_int("JPG_PRIORITY", 0) != 0;
    if (jpg_first && exists_with_ext(name, "JPG", found)) return found;
    if (exists_with_ext(name, "EDT", found) || exists_with_ext(name, "ED8", found)) return found;
    if (!jpg_first && exists_with_ext(name, "JPG", found)) return found;
    return std::nullopt;
}

// The prompt when no file of a picture exists: the file layer's failure
// hook when one is installed, else the question asking for the game disc.
bool ask_retry(std::string_view name)
{
    // A nonzero result from the hook means retry.
    if (OpenFailureHook hook = file_open_failure_hook()) return hook(name) != 0;
    return confirm_box(utf8_to_sjis("ファイル[") + std::string(name) +
                       utf8_to_sjis("]が開けません\n製品CD-ROMから起動してください\nリトライしますか？"));
}

// Up to `size` bytes from the start of an open file (fewer when it is
// shorter), appended to `head`.
void read_more(FileStream* file, std::vector<uint8_t>& head, size_t size)
{
    const size_t have = head.size();
    if (size <= have) return;
    head.resize(size);
    // The vector grows to the asked size, then shrinks to what was read: with 10 bytes held, 30
    // asked and 12 read, it ends at 22.
    head.resize(have + file_read(head.data() + have, 1, size - have, file));
}

// The start of a picture file: `fixed` bytes, then as many more as
// `more(head)` asks for (limited by the file's size).
template <typename More>
std::vector<uint8_t> read_head(std::string_view path, size_t fixed, More more)
{
    FileStream* file = file_open(path);
    // A negative size counts as 0, so nothing is read.
    const size_t size = static_cast<size_t>(std::max(file_size(), 0));
    std::vector<uint8_t> head;
    read_more(file, head, std::min(fixed, size));
    // `more` is consulted only when every fixed byte arrived, so it can read fields of the fixed
    // header; the result is capped at the file size.
    if (head.size() == fixed) read_more(file, head, std::min(more(head), size));
    file_close(file);
    return head;
}

const std::optional<Ed8Header>& ed8_header(std::string_view path)
{
    auto& entry = caches().ed8;
    if (entry.name == path) return entry.value;
    std::vector<uint8_t> head = read_head(path, ed8_header_size, [](const std::vector<uint8_t>& h) {
        // Both counts are read as signed 16-bit and negatives count as 0; 16 palette entries and 4
        // extra bytes ask for the header plus 48 plus 4 bytes.
        const int16_t palette_count = static_cast<int16_t>(read_u16(h, 18));
        const int16_t extra_length = static_cast<int16_t>(read_u16(h, 20));
        return ed8_header_size + 3 * size_t(std::max<int16_t>(palette_count, 0)) +
               size_t(std::max<int16_t>(extra_length, 0));
    });
    Ed8Header header;
    entry.name = std::string(path);
    entry.value.reset();
    // A header that fails to parse is memoised as empty for this path, so it is not read again.
    if (ed8_read_header(head, header) == PictureError::none) entry.value = std::move(header);
    return entry.value;
}

const std::optional<EdtHeader>& edt_header(std::string_view path)
{
    auto& entry = caches().edt;
    if (entry.name == path) return entry.value;
    std::vector<uint8_t> head = read_head(
        path, edt_header_size, [](const std::vector<uint8_t>& h) { return edt_header_size + size_t(read_u32(h, 22)); });
    EdtHeader header;
    entry.name = std::string(path);
    entry.value.reset();
    if (edt_read_header(head, header) == PictureError::none) entry.value = std::move(header);
    return entry.value;
}

const std::optional<std::pair<int32_t, int32_t>>& jpeg_header(std::string_view path)
{
    auto& entry = caches().jpeg;
    // Unlike the other memos, the JPEG one matches paths without regard to case.
    if (entry.name && same_without_case(*entry.name, path)) return entry.value;
    entry.name = std::string(path);
    entry.value.reset();
    const std::vector<uint8_t> data = file_read_whole(path);
    {
        IoBusy busy;
        JpegDecoder decoder;
        // Opening the decoder is enough to learn the dimensions; it is not started.
        if (decoder.open(std::span<const uint8_t>(data))) entry.value = std::pair{decoder.width(), decoder.height()};
    }
    return entry.value;
}

struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;
};

// An unknown kind or an unreadable header gives a size of 0 by 0.
PictureSize picture_size(std::string_view name)
{
    const std::string path = picture_resolve(name);
    switch (picture_kind_of_path(path)) {
        case PictureKind::jpeg:
            if (const auto& size = jpeg_header(path)) return {size->first, size->second};
            break;
        case PictureKind::ed8:
            if (const auto& header = ed8_header(path)) return {header->width, header->height};
            break;
        case PictureKind::edt:
            if (const auto& header = edt_header(path)) return {header->width, header->height};
            break;
        case PictureKind::unknown:
            break;
    }
    return {};
}

// The base of a difference image: in the difference file's directory,
// with its extension.
std::string base_path_of(std::string_view difference_path, const std::string& base_name)
{
    // The base takes the difference file's drive, directory and extension around its own name.
    const NameParts parts = split_name(difference_path);
    return std::string(parts.drive) + std::string(parts.directory) + base_name + std::string(parts.extension);
}

// A header read while drawing saves the next size query an open.
template <typename Header>
void remember_header(CacheEntry<std::optional<Header>>& entry, std::string_view path, Header header)
{
    entry.name = std::string(path);
    entry.value = std::move(header);
}

void edt_draw_at_depth(std::string_view path, int32_t x, int32_t y, int depth)
{
    // Nothing is drawn without a current page or on an 8-bit one.
    VideoBuffer* target = page_current();
    if (!target || target->is8bit) return;
    const std::shared_ptr<const DecodedPicture> picture = edt_decoded(path);
    if (picture->header_error != PictureError::none) return;
    const EdtHeader& header = picture->edt;
    // A picture wholly off the page skips its base chain as well.
    if (picture_clip(x, y, header.width, header.height, target->width, target->height).empty()) return;
    if (header.is_difference) {
        // Depth counts from 0, so a difference picture reached at depth 8 draws nothing, not even
        // its own pixels.
        if (depth >= max_base_depth) return;
        // The base is drawn first so the difference pixels land on top of it; pixels equal to the
        // key let the base show through.
        edt_draw_at_depth(base_path_of(path, header.base_name), x, y, depth + 1);
    }
    // Errors other than these two still draw whatever image was decoded.
    if (picture->error == PictureError::bad_header || picture->error == PictureError::too_large) return;
    edt_draw_image(picture->image, x, y, header.is_difference ? &header.key : nullptr);
    remember_header(caches().edt, path, header);
}

}  // namespace

std::string picture_resolve(std::string_view name)
{
    auto& entry = caches().resolved;
    // A repeated name returns the memoised path without checking that the file still exists.
    if (entry.name == name) return entry.value;
    for (;;) {
        if (std::optional<std::string> found = picture_search(name, true)) {
            entry.name = std::string(name);
            entry.value = std::move(*found);
            return entry.value;
        }
        // Declining the retry ends the engine with status 1.
        if (!ask_retry(name)) engine_exit(1);
        // On a virtual clock each retry advances time, so a bounded run still moves toward its
        // end.
        if (host_installed() && host().virtual_clock) host().clock->sleep(headless_retry_pause_ms);
    }
}

PictureKind picture_kind_of_path(std::string_view path)
{
    const std::string extension = extension_of(path);
    // The search for ".JPG" is case-sensitive and matches anywhere in the path, so "X.JPG.BAK"
    // counts as JPEG.
    if (path.find(".JPG") != std::string_view::npos || extension == "JPG") return PictureKind::jpeg;
    // SAL files are read as ED8.
    if (extension == "ED8" || extension == "SAL") return PictureKind::ed8;
    if (extension == "EDT") return PictureKind::edt;
    return PictureKind::unknown;
}

int picture_is_truecolor(std::string_view name)
{
    auto& entry = caches().truecolor;
    if (entry.name == name) return entry.value;
    std::optional<std::string> found = picture_search(name, false);
    // The search without a prompt is tried first; only when it finds nothing does picture_resolve
    // run, which may prompt.
    const std::string path = found ? *found : picture_resolve(name);
    const PictureKind kind = picture_kind_of_path(path);
    entry.name = std::string(name);
    // JPEG and EDT count as true-colour; ED8 and unknown kinds do not.
    entry.value = kind == PictureKind::jpeg || kind == PictureKind::edt ? 1 : 0;
    return entry.value;
}

int32_t picture_width(std::string_view name)
{
    return picture_size(name).width;
}

int32_t picture_height(std::string_view name)
{
    return picture_size(name).height;
}

int picture_has_transparency(std::string_view name)
{
    const std::string extension = extension_of(name);
    // The extension comes from the name as written, so a name without one only checks for a
    // multiply companion.
    if (extension == "ED8" || extension == "SAL") {
        const auto& header = ed8_header(picture_resolve(name));
        // An extra block of exactly 4 bytes marks the ED8 as transparent.
        if (header && header->extra.size() == 4) return 1;
    }
    return multiply_companion_find(name) ? 1 : 0;
}

void ed8_draw(std::string_view path, int32_t x, int32_t y, int32_t anti_page, int32_t anti_x, int32_t anti_y)
{
    const std::shared_ptr<const DecodedPicture> picture = ed8_decoded(path);
    const PictureError error = picture->error;
    // Other errors still draw whatever image was decoded.
    if (error == PictureError::bad_magic || error == PictureError::bad_header || error == PictureError::too_large)
        return;
    ed8_draw_image(picture->image, x, y, anti_page, anti_x, anti_y);
    // The header is memoised only when it parsed cleanly.
    if (picture->header_error == PictureError::none) remember_header(caches().ed8, path, picture->ed8);
}

void edt_draw(std::string_view path, int32_t x, int32_t y)
{
    edt_draw_at_depth(path, x, y, 0);
}

void jpg_draw(std::string_view path, int32_t x, int32_t y)
{
    const std::vector<uint8_t> file = file_read_whole(path);
    JpegDecoder decoder;
    if (!decoder.open(file)) return;
    auto& entry = caches().jpeg;
    entry.name = std::string(path);
    // The size memo is set once the file opens, even when starting the decoder fails afterwards.
    entry.value = std::pair{decoder.width(), decoder.height()};
    if (!decoder.start()) return;
    jpeg_draw_lines(decoder, x, y);
}

void picture_draw(std::string_view name, int32_t x, int32_t y)
{
    const std::string path = picture_resolve(name);
    const PictureKind kind = picture_kind_of_path(path);
    const int32_t page = page_current_number();
    {
        // The lock covers only the draw and is released before the change is reported.
        UpdateLock lock;
        const VIDPAGE* vidpage = vidpage_find(page);
        // An anti_page of -1 means the page has no anti page.
        const VideoBuffer* anti = vidpage && vidpage->anti_page != -1 ? page_find(vidpage->anti_page) : nullptr;
        // The anti page is used only when it is 8-bit and the picture is an ED8 with a 4-byte
        // extra block that is not found as true-colour; the second ed8_header call is answered by
        // the memo.
        const bool with_anti = anti && anti->is8bit && kind == PictureKind::ed8 && picture_is_truecolor(name) == 0 &&
                               ed8_header(path) && ed8_header(path)->extra.size() == 4;
        if (with_anti)
            ed8_draw(path, x, y, vidpage->anti_page, x, y);
        else if (kind == PictureKind::jpeg)
            jpg_draw(path, x, y);
        else if (kind == PictureKind::ed8)
            ed8_draw(path, x, y);
        else if (kind == PictureKind::edt)
            edt_draw(path, x, y);
    }
    // The size is looked up after drawing, when the draw has usually refilled the header memo; an
    // unknown kind reports an empty rectangle.
    const PictureSize size = picture_size(name);
    const Rect rect{x, y, size.width, size.height};
    graphics_links().page_changed(page, &rect);
}

std::optional<std::string> multiply_companion_find(std::string_view name)
{
    std::string_view base = name;
    // Anything up to a ':' is dropped, then the name is cut at its first '.'.
    if (const size_t colon = base.find(':'); colon != std::string_view::npos) base = base.substr(colon + 1);
    base = base.substr(0, base.find('.'));
    auto& entry = caches().companion;
    if (entry.name == base) return entry.value;
    entry.name = std::string(base);
    entry.value.reset();
    if (!base.empty()) {
        // The first character may be a double-byte one.
        const size_t first = sjis_double_at(base, 0) ? 2 : 1;
        // For base "ABC" the candidates are "_BC.ED8" and then "ABC_.ED8"; the min keeps the cut
        // in range when the base is shorter than its first character claims.
        std::string replaced = "_" + std::string(base.substr(std::min(first, base.size()))) + ".ED8";
        std::string appended = std::string(base) + "_.ED8";
        if (file_exists(replaced))
            entry.value = std::move(replaced);
        else if (file_exists(appended))
            entry.value = std::move(appended);
    }
    return entry.value;
}

void picture_caches_clear()
{
    // Resetting the memos also empties the decoded picture cache.
    caches() = PictureCaches{};
    picture_cache_clear();
}

void pictures_install()
{
    GraphicsLinks& links = graphics_links();
    links.picture_info = [](std::string_view name, PictureInfo& info) {
        const PictureSize size = picture_size(name);
        info.width = size.width;
        info.height = size.height;
        // Only ED8 pictures are reported as 8-bit, and a zero width or height counts as a failed
        // lookup.
        info.is8bit = picture_kind_of_path(picture_resolve(name)) == PictureKind::ed8;
        return size.width > 0 && size.height > 0;
    };
    links.picture_draw = [](std::string_view name, int32_t x, int32_t y) { picture_draw(name, x, y); };
}

}  // namespace r72
