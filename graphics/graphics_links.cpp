/*
 * Holds the single table of callbacks through which the video pages reach the rest of the engine,
 * together with defaults that let pages work alone. The table is built on first use and owners
 * overwrite its entries. graphics_links_reset rebuilds the whole table from the defaults, dropping
 * every replacement.
 */
#include "graphics/graphics_links.h"

#include <string>

#include "graphics/background.h"
#include "graphics/screen_gate.h"
#include "host/boxes.h"
#include "host/platform.h"
#include "host/sjis.h"

namespace r72 {

namespace {

// Kept apart from graphics_random's state, so the two sequences do not disturb each other.
uint32_t fallback_random_state = 1;

GraphicsLinks default_links()
{
    GraphicsLinks links;
    links.report = [](std::string_view text_sjis) {
        if (host_installed() && host().options.debug)
            error_box(text_sjis);
    };
    links.env_int = [](const char*, int fallback) { return fallback; };
    links.random = [] {
        fallback_random_state = fallback_random_state * 214013u + 2531011u;
        return static_cast<int>((fallback_random_state >> 16) & 0x7FFF);
    };
    links.picture_info = [](std::string_view, PictureInfo&) { return false; };
    links.picture_draw = [](std::string_view, int32_t, int32_t) {};
    links.buffer_deleting = [](int32_t) {};
    links.page_changed = [](int32_t page, const Rect* rect) {
        // Only page 0 repaints by default; changes to any other page are ignored.
        if (page == 0)
            repaint_request(nullptr, rect);
    };
    links.compose = [](int32_t page, const Rect* rect, bool restore) {
        if (restore)
            restore_background(page, rect ? *rect : Rect{0, 0, 9999, 9999});
    };
    links.update = [](bool, const Rect*) {};
    return links;
}

GraphicsLinks& links_storage()
{
    // A function-local static, so the defaults are in place before any owner first touches the
    // table.
    static GraphicsLinks links = default_links();
    return links;
}

}  // namespace

GraphicsLinks& graphics_links() { return links_storage(); }

void graphics_links_reset() { links_storage() = default_links(); }

void graphics_report(std::string_view text_utf8) { graphics_links().report(utf8_to_sjis(text_utf8)); }

}  // namespace r72
