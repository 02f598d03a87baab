// What the video pages need from the parts of the engine built over them:
// the script error report, the environment, the engine's random numbers,
// the picture loader, the glyph renderer and the sprite layer. Each owner
// replaces its entries at start; until then the defaults below stand in,
// so that pages work on their own (in tools and tests).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "graphics/rect.h"

namespace r72 {

struct PictureInfo {
    int32_t width = 0;
    int32_t height = 0;
    bool is8bit = false;
};

struct GraphicsLinks {
    // Shows a script error (Shift-JIS). Default: an error box in debug
    // mode, nothing otherwise.
    std::function<void(std::string_view text_sjis)> report;
    // An integer of the environment file. Default: the given default.
    std::function<int(const char* key, int fallback)> env_int;
    // The engine's random generator, whose sequence scripts see. Default:
    // a generator of its own.
    std::function<int()> random;
    // The picture loader: the size and kind of a picture file (false when
    // it cannot be had; the loader has said why), and drawing it at (x, y)
    // of the drawing target. Default: no pictures.
    std::function<bool(std::string_view name_sjis, PictureInfo& info)> picture_info;
    std::function<void(std::string_view name_sjis, int32_t x, int32_t y)> picture_draw;
    // Called before a buffer is deleted, so a renderer holding its memory
    // lets go. Default: nothing.
    std::function<void(int32_t number)> buffer_deleting;
    // The sprite layer. page_changed: a rectangle (null: all) of a page
    // changed; default: page 0 repaints it. compose: restore a rectangle of
    // a page and draw the sprites into it; default: restore only. update:
    // a forced update cycle; default: nothing.
    std::function<void(int32_t page, const Rect* rect)> page_changed;
    std::function<void(int32_t page, const Rect* rect, bool restore)> compose;
    std::function<void(bool forced, const Rect* rect)> update;
};

// Every entry is callable: an entry set to an empty function is a
// programming error.
GraphicsLinks& graphics_links();
// Back to the defaults.
void graphics_links_reset();

// Reports a script error of the video pages (UTF-8 text, converted to
// Shift-JIS here).
void graphics_report(std::string_view text_utf8);

}  // namespace r72
