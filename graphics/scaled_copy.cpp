// The scaled copy (grp_modify_copy): nearest-neighbour scaling with error
// terms, as Bresenham steps a line.
//
// Rows: when shrinking (or at equal heights) the source rows are walked
// with e starting at half the source height; each step takes away the
// destination height and a row is rendered whenever e goes below zero.
// When enlarging, the destination rows are walked instead and a row that
// takes no new source row is a copy of the row above it. Columns follow
// the same two rules inside each row. The row routine is chosen once per
// copy among nine: three depth modes times equal, shrink and enlarge.
#include <cstring>
#include <string>

#include "graphics/clip.h"
#include "graphics/copy_area.h"
#include "graphics/graphics_links.h"
#include "graphics/screen_gate.h"
#include "graphics/transforms.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"

namespace r72 {

namespace {

// The three depth modes: how one pixel is written.
struct Copy24 {
    static constexpr int out_bytes = 3;
    static constexpr int in_bytes = 3;
    void operator()(const uint8_t* in, uint8_t* out) const { std::memcpy(out, in, 3); }
};
struct Copy8 {
    static constexpr int out_bytes = 1;
    static constexpr int in_bytes = 1;
    void operator()(const uint8_t* in, uint8_t* out) const { *out = *in; }
};
struct Expand8 {
    static constexpr int out_bytes = 3;
    static constexpr int in_bytes = 1;
    const Palette* palette;
    void operator()(const uint8_t* in, uint8_t* out) const
    {
        const PaletteEntry& e = (*palette)[*in];
        out[0] = e.blue;
        out[1] = e.green;
        out[2] = e.red;
    }
};

using RowRoutine = void (*)(const void* mode, const uint8_t* in, int in_width, uint8_t* out, int out_width);

template <typename Mode>
void row_equal(const void* mode, const uint8_t* in, int, uint8_t* out, int out_width)
{
    const Mode& m = *static_cast<const Mode*>(mode);
    for (int x = 0; x < out_width; ++x) m(in + x * Mode::in_bytes, out + x * Mode::out_bytes);
}

template <typename Mode>
void row_shrink(const void* mode, const uint8_t* in, int in_width, uint8_t* out, int out_width)
{
    const Mode& m = *static_cast<const Mode*>(mode);
    int e = in_width / 2;
    int written = 0;
    for (int x = 0; x < in_width && written < out_width; ++x) {
        e -= out_width;
        if (e < 0) {
            m(in + x * Mode::in_bytes, out + written++ * Mode::out_bytes);
            e += in_width;
        }
    }
}

template <typename Mode>
void row_enlarge(const void* mode, const uint8_t* in, int in_width, uint8_t* out, int out_width)
{
    const Mode& m = *static_cast<const Mode*>(mode);
    int source = 0;
    int e = out_width - 1;
    m(in, out);
    for (int x = 1; x < out_width; ++x) {
        e -= in_width;
        if (e < 0) {
            e += out_width;
            ++source;
        }
        m(in + source * Mode::in_bytes, out + x * Mode::out_bytes);
    }
}

template <typename Mode>
RowRoutine row_routine(int in_width, int out_width)
{
    if (in_width == out_width) return row_equal<Mode>;
    return in_width > out_width ? row_shrink<Mode> : row_enlarge<Mode>;
}

// Renders the source rectangle `from` of `in` scaled into `to` of `out`.
template <typename Mode>
void render(const Mode& mode, const VideoBuffer& in, const Rect& from, VideoBuffer& out, const Rect& to)
{
    const RowRoutine routine = row_routine<Mode>(from.w, to.w);
    auto source_row = [&](int r) { return in.row(from.y + r) + from.x * Mode::in_bytes; };
    auto target_row = [&](int r) { return out.row(to.y + r) + to.x * Mode::out_bytes; };
    if (from.h >= to.h) {
        int e = from.h / 2;
        int written = 0;
        for (int r = 0; r < from.h && written < to.h; ++r) {
            e -= to.h;
            if (e < 0) {
                routine(&mode, source_row(r), from.w, target_row(written++), to.w);
                e += from.h;
            }
        }
        return;
    }
    const size_t row_bytes = static_cast<size_t>(to.w) * Mode::out_bytes;
    int source = 0;
    int e = to.h - 1;
    routine(&mode, source_row(0), from.w, target_row(0), to.w);
    for (int r = 1; r < to.h; ++r) {
        e -= from.h;
        if (e < 0) {
            e += to.h;
            routine(&mode, source_row(++source), from.w, target_row(r), to.w);
        } else {
            std::memcpy(target_row(r), target_row(r - 1), row_bytes);
        }
    }
}

bool render_any(const VideoBuffer& in, const Rect& from, VideoBuffer& out, const Rect& to)
{
    if (in.is8bit && out.is8bit)
        render(Copy8{}, in, from, out, to);
    else if (in.is8bit)
        render(Expand8{in.palette}, in, from, out, to);
    else if (!out.is8bit)
        render(Copy24{}, in, from, out, to);
    else
        return false;
    return true;
}

// One side of the copy was clipped along an axis from (old_pos, old_size)
// to clipped_size: the other side moves and shrinks in proportion. The
// divisions truncate toward zero, as the steps of the copy expect.
void follow_clip(int32_t& other_pos, int32_t& other_size, int32_t old_pos, int32_t old_size, int32_t clipped_size)
{
    if (clipped_size == old_size || old_size == 0) return;
    if (old_pos < 0) other_pos -= static_cast<int32_t>(static_cast<int64_t>(old_pos) * other_size / old_size);
    other_size = static_cast<int32_t>(static_cast<int64_t>(clipped_size) * other_size / old_size);
}

// The clipped rectangles of a scaled copy; false when nothing is left.
bool clip_scaled(int32_t src, Rect& from, int32_t dst, Rect& to)
{
    if (page_select(src) != 0) return false;
    const Rect asked = from;
    if (clip_to_target(from) != 0) return false;
    follow_clip(to.x, to.w, asked.x, asked.w, from.w);
    follow_clip(to.y, to.h, asked.y, asked.h, from.h);
    if (page_select(dst) != 0) return false;
    const Rect wanted = to;
    if (clip_to_target(to) != 0) return false;
    follow_clip(from.x, from.w, wanted.x, wanted.w, to.w);
    follow_clip(from.y, from.h, wanted.y, wanted.h, to.h);
    // The source must still lie inside its page after the second clip.
    const VideoBuffer* in = page_find(src);
    return from.w > 0 && from.h > 0 && from.x >= 0 && from.y >= 0 && from.x + from.w <= in->width &&
           from.y + from.h <= in->height;
}

}  // namespace

bool transform_pages_usable(const char* operation, int32_t src, int32_t dst)
{
    const std::string head = std::string(operation) + "(" + std::to_string(src) + "->" + std::to_string(dst) + ") : ";
    const VideoBuffer* in = page_find(src);
    const VideoBuffer* out = page_find(dst);
    if (!in || !out) {
        graphics_report(head + std::to_string(in ? dst : src) + "のページが存在しません");
        return false;
    }
    if (!in->is8bit && out->is8bit) {
        graphics_report(head + "24Bit->8Bitのコピーです");
        return false;
    }
    return true;
}

Rect scaled_copy(int32_t src, Rect from, int32_t dst, Rect to)
{
    const int32_t target = page_current_number();
    Rect done{};
    if (clip_scaled(src, from, dst, to) && render_any(*page_find(src), from, *page_find(dst), to)) {
        done = to;
        repaint_request(page_find(dst), &done);
        const VideoBuffer* anti_in = anti_buffer(src);
        VideoBuffer* anti_out = anti_buffer(dst);
        const auto holds = [](const VideoBuffer* b, const Rect& r) {
            return b && b->is8bit && r.x + r.w <= b->width && r.y + r.h <= b->height;
        };
        if (holds(anti_in, from) && holds(anti_out, to)) render(Copy8{}, *anti_in, from, *anti_out, to);
    }
    page_select(target);
    return done;
}

void op_grp_modify_copy(int32_t src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dst, int32_t dx,
                        int32_t dy, int32_t dw, int32_t dh)
{
    if (!transform_pages_usable("grp_modify_copy", src, dst)) return;
    update_lock();
    const Rect done = scaled_copy(src, Rect{sx, sy, sw, sh}, dst, Rect{dx, dy, dw, dh});
    update_unlock();
    graphics_links().page_changed(dst, &done);
}

}  // namespace r72
