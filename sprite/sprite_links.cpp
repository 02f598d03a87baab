/*
 * Holds the single SpriteLinks instance the sprite layer calls through and hooks that layer into
 * graphics_links. Until the script engine replaces them, its defaults do nothing, report no
 * unwinding and end every wait at once.
 */
#include "sprite/sprite_links.h"

#include "graphics/graphics_links.h"
#include "sprite/sprite_compose.h"
#include "sprite/sprite_update.h"

namespace r72 {

namespace {

SpriteLinks default_links()
{
    SpriteLinks links;
    links.draw_callback = [](std::string_view, int32_t) {};
    links.move_callback = [](std::string_view, int32_t, int32_t, int32_t) {};
    links.unwinding = [] { return false; };
    links.wait_turn = [] { return true; };
    links.lipsync_target = [](std::span<int32_t>) {};
    links.voice_queue = [](std::string_view) {};
    return links;
}

}  // namespace

SpriteLinks& sprite_links()
{
    // Built from the defaults on first use; sprite_links_reset assigns fresh defaults over any
    // installed entries.
    static SpriteLinks links = default_links();
    return links;
}

void sprite_links_reset()
{
    sprite_links() = default_links();
}

void sprite_layer_install()
{
    GraphicsLinks& links = graphics_links();
    links.page_changed = [](int32_t page, const Rect* rect) { page_notify_changed(page, rect); };
    links.compose = [](int32_t page, const Rect* rect, bool restore) { sprite_compose(page, rect, restore); };
    links.update = [](bool forced, const Rect* rect) { sprite_update(forced, rect); };
}

}  // namespace r72
