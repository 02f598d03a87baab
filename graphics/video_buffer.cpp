/*
 * Keeps every video buffer (page) in a fixed table of slots found by number, with a small cache of
 * recent lookups, and records which buffer is the drawing target and which is displayed. Creating
 * a buffer first deletes any buffer under the same number, takes a free slot and allocates 64-byte
 * aligned pixels, zeroed or not, plus a default palette for 8-bit pages. Deleting tells the
 * graphics links first, then clears the target or display pointer that named the buffer. Running
 * out of slots or memory shows an error box and ends the engine.
 */
#include "graphics/video_buffer.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/graphics_links.h"
#include "graphics/screen_gate.h"
#include "host/boxes.h"
#include "host/engine_exit.h"
#include "host/sjis.h"

namespace r72 {

namespace {

// Larger buffers are taken as a request the memory cannot meet.
constexpr int64_t max_buffer_bytes = int64_t{1} << 30;
constexpr int find_cache_size = 4;

struct BufferTable {
    std::array<VideoBuffer, max_video_buffer> slots;
    std::array<VideoBuffer*, find_cache_size> recent{};
    int next_recent = 0;
    VideoBuffer* target = nullptr;
    VideoBuffer* display = nullptr;

    BufferTable()
    {
        // The cache starts on real slots so page_peek reads every entry without a null check; a
        // free slot cannot match, since page_peek turns away no_buffer_number before the cache.
        for (int i = 0; i < find_cache_size; ++i)
            recent[i] = &slots[i];
    }
};

BufferTable& table()
{
    static BufferTable instance;
    return instance;
}

[[noreturn]] void out_of_memory()
{
    error_box(utf8_to_sjis("メモリーまたはハードディスク容量が不足しています　実行を中止します"));
    engine_exit(1);
}

VideoBuffer* free_slot()
{
    for (VideoBuffer& slot : table().slots)
        if (slot.number == no_buffer_number)
            return &slot;
    return nullptr;
}

void allocate(VideoBuffer& b, bool zeroed)
{
    // Worked in 64 bits, so a large pitch times height is caught by the limit rather than
    // wrapping.
    const int64_t bytes = static_cast<int64_t>(b.pitch) * b.height;
    if (bytes > max_buffer_bytes)
        out_of_memory();
    // calloc: memory fresh from the system comes zeroed and is not cleared
    // again (1.5M instructions less on the sample game's play-through than
    // an aligned new with its clearing). 63 bytes spare for the alignment.
    const auto size = static_cast<size_t>(bytes) + 63;
    b.pixel_store.reset(static_cast<uint8_t*>(zeroed ? std::calloc(size, 1) : std::malloc(size)));
    if (!b.pixel_store) out_of_memory();
    try {
        if (b.is8bit)
            b.palette_store = std::make_unique<Palette>(default_palette());
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    const auto start = reinterpret_cast<uintptr_t>(b.pixel_store.get());
    // Moves the start up to the next multiple of 64: a block starting 40 bytes past a boundary
    // gets pixels 24 bytes in; at most 63 bytes are skipped, which the spare bytes cover.
    b.pixels = b.pixel_store.get() + ((64 - start % 64) % 64);
    b.palette = b.palette_store.get();
    // A new 8-bit page counts as having a changed palette.
    b.palette_dirty = b.is8bit;
}

// Makes buffer `number` the one `chosen` points at, moving the flag.
// Choosing the same buffer again changes nothing.
int select(VideoBuffer*& chosen, bool VideoBuffer::*flag, int32_t number)
{
    // Returns 1 only when no buffer has that number; the old choice then keeps its flag.
    if (chosen && chosen->number == number)
        return 0;
    VideoBuffer* b = page_find(number);
    if (!b)
        return 1;
    if (chosen)
        chosen->*flag = false;
    b->*flag = true;
    chosen = b;
    return 0;
}

}  // namespace

namespace {

int32_t create_buffer(int32_t width, int32_t height, int32_t number, bool is8bit, bool zeroed)
{
    if (number == no_buffer_number)
        return no_buffer_number;
    // Frees the number's old slot before the search, so re-creating a page reuses a slot rather
    // than needing a second one.
    DeleteVideoBuffer(number);
    VideoBuffer* slot = free_slot();
    if (!slot) {
        error_box(utf8_to_sjis("CreateVideoBuffer : MAX_VIDEO_BUFFER足りん！"));
        engine_exit(-1);
    }
    // A negative height counts by its size and a negative width as 0; both are bounded before
    // buffer_pitch multiplies them.
    const int64_t rows = std::llabs(static_cast<int64_t>(height));
    const int64_t columns = std::max<int64_t>(0, width);
    if (rows > max_buffer_bytes || columns > max_buffer_bytes / 3)
        out_of_memory();
    VideoBuffer& b = *slot;
    b.is_display = false;
    b.is_target = false;
    b.is8bit = is8bit;
    b.width = static_cast<int32_t>(columns);
    b.height = static_cast<int32_t>(rows);
    b.pitch = buffer_pitch(b.width, is8bit);
    allocate(b, zeroed);
    // The number is set last, so the slot stays free until its pixels exist.
    b.number = number;
    return number;
}

}  // namespace

int32_t CreateVideoBuffer(int32_t width, int32_t height, int32_t number, bool is8bit)
{
    page_access();
    return create_buffer(width, height, number, is8bit, true);
}

int32_t CreateVideoBufferUnfilled(int32_t width, int32_t height, int32_t number, bool is8bit)
{
    page_access();
    return create_buffer(width, height, number, is8bit, false);
}

void DeleteVideoBuffer(int32_t number)
{
    VideoBuffer* b = page_find(number);
    if (!b)
        return;
    // The links hear of it while the buffer is still whole.
    graphics_links().buffer_deleting(number);
    BufferTable& t = table();
    if (t.target == b)
        t.target = nullptr;
    if (t.display == b)
        t.display = nullptr;
    *b = VideoBuffer{};
}

PageAccessHook page_access_hook = nullptr;

VideoBuffer* page_find(int32_t number)
{
    page_access();
    return page_peek(number);
}

VideoBuffer* page_peek(int32_t number)
{
    if (number == no_buffer_number)
        return nullptr;
    BufferTable& t = table();
    for (VideoBuffer* b : t.recent)
        if (b->number == number)
            return b;
    for (VideoBuffer& slot : t.slots) {
        if (slot.number == number) {
            // Slots found by the full search replace cache entries in turn, oldest first.
            t.recent[t.next_recent] = &slot;
            t.next_recent = (t.next_recent + 1) % find_cache_size;
            return &slot;
        }
    }
    return nullptr;
}

int video_buffer_count()
{
    int count = 0;
    for (const VideoBuffer& slot : table().slots)
        count += slot.number != no_buffer_number;
    return count;
}

int page_select(int32_t number) { return select(table().target, &VideoBuffer::is_target, number); }

VideoBuffer* page_current()
{
    page_access();
    return table().target;
}

int32_t page_current_number() { return table().target ? table().target->number : no_buffer_number; }

int display_select(int32_t number)
{
    const int result = select(table().display, &VideoBuffer::is_display, number);
    if (result == 0)
        repaint_request(nullptr, nullptr);
    return result;
}

VideoBuffer* display_current()
{
    page_access();
    return table().display;
}

int32_t display_current_number() { return table().display ? table().display->number : no_buffer_number; }

int32_t video_buffer_free_number()
{
    for (;;) {
        const int r = graphics_links().random();
        // The double modulo keeps the result in 0 to 65534 even for a negative r (r = -1 gives
        // 65534), placing these numbers above 0x1000000; it tries again until a number is unused.
        const int32_t number = static_cast<int32_t>(((r % 65535) + 65535) % 65535) + 0x1000000;
        if (!page_find(number))
            return number;
    }
}

int palette_set(VideoBuffer& buffer, int first, int count, const PaletteEntry* entries, bool repaint)
{
    if (!buffer.is8bit || first < 0 || first > 255)
        return 0;
    // Only the part inside the 256 entries is copied: first 250, count 10 copies 6.
    count = std::min(count, 256 - first);
    if (count <= 0)
        return 0;
    std::memcpy(buffer.palette->data() + first, entries, static_cast<size_t>(count) * sizeof(PaletteEntry));
    buffer.palette_dirty = true;
    if (repaint && &buffer == display_current())
        repaint_request(&buffer, nullptr);
    return 0;
}

void video_buffers_clear()
{
    BufferTable& t = table();
    for (VideoBuffer& slot : t.slots)
        slot = VideoBuffer{};
    t.target = nullptr;
    t.display = nullptr;
}

}  // namespace r72
