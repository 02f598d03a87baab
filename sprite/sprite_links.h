// What the sprite layer needs from the script engine, and how it joins
// the video pages. The script engine replaces the callback entries when it
// starts; until then sprites work without scripts (tools and tests).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace r72 {

struct SpriteLinks {
    // Calls a draw callback: script_callback (name, 1, now). Default: nothing.
    std::function<void(std::string_view name, int32_t now)> draw_callback;
    // Calls a move-end callback: script_callback (name, 1, number, x, y).
    // Default: nothing.
    std::function<void(std::string_view name, int32_t number, int32_t x, int32_t y)> move_callback;
    // True while the interpreter unwinds to the run-file level. Default: false.
    std::function<bool()> unwinding;
    // One turn of a waiting loop (the idle step, the click targets, the
    // music); true when the wait must end now. Default: true.
    std::function<bool()> wait_turn;
    // The voice layer's lip-sync target: the level array that the next
    // voice fills when it starts (empty: none). Default: nothing.
    std::function<void(std::span<int32_t> levels)> lipsync_target;
    // Queues the play-voice control of a voice file through the message
    // display, which starts the voice with its text. Default: nothing.
    std::function<void(std::string_view file_name)> voice_queue;
};

SpriteLinks& sprite_links();
void sprite_links_reset();

// Makes the sprite layer the one the video pages call when a page changed,
// when a page must be composed and for the forced update (the
// page_changed, compose and update entries of graphics_links).
void sprite_layer_install();

}  // namespace r72
