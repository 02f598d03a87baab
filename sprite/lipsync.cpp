#include "sprite/lipsync.h"

#include <algorithm>
#include <string>

#include "graphics/graphics_links.h"
#include "graphics/vidpage.h"
#include "host/timer.h"
#include "resource/file_layer.h"
#include "sprite/sprite_compose.h"
#include "sprite/sprite_links.h"
#include "sprite/sprite_update.h"

namespace r72 {

namespace {

// The immediate list leaves room for its two closing frames, the
// registered one for its three.
constexpr size_t immediate_levels_read = sprite_frame_capacity - 2;
constexpr size_t registered_levels_read = sprite_frame_capacity - 3;

struct Lipsync {
    std::array<int32_t, lipsync_immediate_capacity> immediate{lipsync_end};
    std::array<int32_t, lipsync_registered_capacity> registered{lipsync_end};
    int32_t number = 0;
    std::array<int32_t, 4> cells{};
};

Lipsync& lipsync()
{
    static Lipsync state;
    return state;
}

int16_t cell16(int32_t cell)
{
    return static_cast<int16_t>(cell);
}

// The levels before the end mark, within the first `limit` values.
std::span<const int32_t> levels_before_end(std::span<const int32_t> levels, size_t limit)
{
    levels = levels.first(std::min(levels.size(), limit));
    const auto end = std::find(levels.begin(), levels.end(), lipsync_end);
    return levels.first(static_cast<size_t>(end - levels.begin()));
}

int32_t mouth_cell(int32_t level, std::span<const int32_t> cells)
{
    return cells[static_cast<size_t>(std::clamp(level, 0, 2))];
}

int mouth_frames(std::span<const int32_t> levels, std::span<const int32_t> cells,
                 std::span<SpriteFrame, sprite_frame_capacity> frames)
{
    int n = 0;
    for (int32_t level : levels) frames[n++] = {cell16(mouth_cell(level, cells)), lipsync_frame_ms};
    return n;
}

// Runs the frame list as if `frame` had just ended, with the timing that
// keeps the frames on the voice's clock: the first frame shows at once.
void animate_mouth(Sprite& sprite, int frame)
{
    const uint32_t now = engine_clock();
    sprite.animated = true;
    sprite.frame_timing = 1;
    sprite.frame_index = frame;
    sprite.frame_time = now - static_cast<uint32_t>(sprite.frames[frame].duration);
    sprite_animation_step(sprite, now);
    const Rect rect = sprite.screen_rect();
    sprite_compose(screen_page, &rect, true);
}

// Plays the voice with `levels` as its lip-sync target.
void play_voice(std::string_view voice_name, std::span<int32_t> levels)
{
    const std::string file = name_with_ext(voice_name, "WAV");
    SpriteLinks& links = sprite_links();
    links.lipsync_target(levels);
    links.voice_queue(file);
    links.lipsync_target({});
}

}  // namespace

int lipsync_immediate_frames(std::span<const int32_t> levels, std::array<int32_t, 3> cells,
                             std::span<SpriteFrame, sprite_frame_capacity> frames)
{
    const int n = mouth_frames(levels_before_end(levels, immediate_levels_read), cells, frames);
    frames[n] = {cell16(cells[0]), lipsync_rest_ms};
    frames[n + 1] = {cell_list_end, lipsync_frame_ms};
    return n;
}

int lipsync_registered_frames(std::span<const int32_t> levels, std::array<int32_t, 4> cells,
                              std::span<SpriteFrame, sprite_frame_capacity> frames)
{
    const int n = mouth_frames(levels_before_end(levels, registered_levels_read), cells, frames);
    frames[n] = {cell16(cells[0]), lipsync_frame_ms};
    frames[n + 1] = {cell16(cells[3]), lipsync_rest_ms};
    frames[n + 2] = {cell_list_end, lipsync_frame_ms};
    return n + 1;
}

void voice_kuchipaku(std::string_view voice_name, int32_t number, std::array<int32_t, 3> cells)
{
    Lipsync& state = lipsync();
    state.immediate[0] = lipsync_end;
    play_voice(voice_name, state.immediate);
    // A voice that waits for its text finds the end mark: its levels, once
    // it starts, reach the registered sprite through lipsync_start.
    if (state.immediate[0] == lipsync_end) return;
    Sprite* sprite = sprite_find(number);
    if (!sprite) {
        graphics_report("voice_kuchipaku : データのページが有りません");
        return;
    }
    animate_mouth(*sprite, lipsync_immediate_frames(state.immediate, cells, sprite->frames));
}

void voice_lipsync_register(std::string_view voice_name, int32_t number, std::array<int32_t, 4> cells)
{
    Lipsync& state = lipsync();
    state.number = number;
    state.cells = cells;
    play_voice(voice_name, state.registered);
}

void lipsync_start(std::span<const int32_t> levels)
{
    Lipsync& state = lipsync();
    // Nothing registered yet (0 names no sprite): a voice_kuchipaku voice
    // that started at once has no registered mouth to move.
    if (state.number == 0) return;
    Sprite* sprite = sprite_find(state.number);
    if (!sprite) {
        graphics_report("voice_kuchipaku : データのページが有りません");
        return;
    }
    // The levels of the voice that starts (the registered array, or the
    // immediate one of a voice_kuchipaku whose voice waited for its text).
    if (levels.empty()) levels = state.registered;
    animate_mouth(*sprite, lipsync_registered_frames(levels, state.cells, sprite->frames));
}

void lipsync_reset()
{
    lipsync() = Lipsync{};
}

}  // namespace r72
