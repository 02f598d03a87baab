// Video buffers: the pixel memory of the numbered pages.
//
// A fixed table of 128 slots; a slot's address stays the same for the life
// of its buffer. Rows run top-down, each padded to a multiple of 4 bytes;
// a 24-bit pixel is blue, green, red; an 8-bit pixel indexes the buffer's
// palette. One buffer is the drawing target that every primitive draws
// into, and one is the display buffer that the screen shows.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "graphics/palette.h"

namespace r72 {

constexpr int max_video_buffer = 128;
// The page number of a free slot, and of "no buffer".
constexpr int32_t no_buffer_number = INT32_MIN;

struct VideoBuffer {
    int32_t number = no_buffer_number;
    bool is_display = false;
    bool is_target = false;
    bool is8bit = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // bytes per row
    uint8_t* pixels = nullptr;
    // 8-bit buffers only (null otherwise). palette_dirty is set whenever
    // the palette is made or changed; the glyph renderer clears it once it
    // has taken the new palette.
    Palette* palette = nullptr;
    bool palette_dirty = false;

    uint8_t* row(int y) const { return pixels + static_cast<size_t>(y) * pitch; }

    // Owned memory behind `pixels` and `palette`. The pixels start at the
    // first 64-byte line of their store, so rows whose pitch is a multiple
    // of 64 bytes never split a vector load across two lines.
    struct FreeDelete {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], FreeDelete> pixel_store;
    std::unique_ptr<Palette> palette_store;
};

constexpr int32_t buffer_pitch(int32_t width, bool is8bit) { return ((is8bit ? width : width * 3) + 3) & ~3; }

// Makes buffer `number` (any old buffer of that number is deleted first),
// filled with 0 (black, or index 0 with the default palette). The height
// is taken as its absolute value. Returns the number. No free slot: the
// "MAX_VIDEO_BUFFER" error box and the engine ends with -1. A size whose
// memory cannot be had ends the engine as memory exhaustion does.
int32_t CreateVideoBuffer(int32_t width, int32_t height, int32_t number, bool is8bit);
// As CreateVideoBuffer, but the pixels are left as they come, for a caller
// that writes every one of them at once (a copy of a whole page).
int32_t CreateVideoBufferUnfilled(int32_t width, int32_t height, int32_t number, bool is8bit);
inline int32_t CreateVideoBuffer24(int32_t width, int32_t height, int32_t number)
{
    return CreateVideoBuffer(width, height, number, false);
}
inline int32_t CreateVideoBuffer8(int32_t width, int32_t height, int32_t number)
{
    return CreateVideoBuffer(width, height, number, true);
}
// Nothing when there is no such buffer. Deleting the drawing target or the
// display buffer leaves none.
void DeleteVideoBuffer(int32_t number);

// Drawing put off while nobody sees the screen (the sprites' compositions)
// is done before anything looks a page up, makes or deletes one: this hook,
// set only while such drawing waits, runs first (it may clear itself).
using PageAccessHook = void (*)();
extern PageAccessHook page_access_hook;
inline void page_access()
{
    if (page_access_hook) page_access_hook();
}

// The buffer with this number, or null. Remembers the last four found.
VideoBuffer* page_find(int32_t number);
// page_find without running the page access hook: for the lookups of the
// drawing that is put off itself, which read only a page's size.
VideoBuffer* page_peek(int32_t number);
// Number of live buffers.
int video_buffer_count();

// Drawing target: 0, or 1 (target unchanged) when there is no such buffer.
int page_select(int32_t number);
VideoBuffer* page_current();
int32_t page_current_number();

// Display buffer: like page_select, and repaints the whole window.
int display_select(int32_t number);
VideoBuffer* display_current();
int32_t display_current_number();

// A random number from 0x1000000 on that names no buffer, for work buffers
// that no script sees. Draws from the engine's random generator.
int32_t video_buffer_free_number();

// Copies `count` entries to positions `first` on of an 8-bit buffer's
// palette (nothing for 24-bit buffers), marks it changed and, with
// `repaint` and when the buffer is shown, repaints the window.
int palette_set(VideoBuffer& buffer, int first, int count, const PaletteEntry* entries, bool repaint);

// Empties the table: no buffers, no target, no display buffer.
void video_buffers_clear();

}  // namespace r72
