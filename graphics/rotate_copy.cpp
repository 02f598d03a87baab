// The rotating and scaling copy (grp_rotate_copy).
//
// Each destination pixel maps back to a source point held in 13-bit fixed
// point. The four steps (a column's and a row's move of that point) are
// computed once in double precision; the rows are then walked with integer
// additions only. A row writes one run: the pixels before the point enters
// the source page are skipped, and the row ends where it leaves it again.
#include <algorithm>
#include <cmath>

#include "graphics/graphics_links.h"
#include "graphics/screen_gate.h"
#include "graphics/transforms.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"

namespace r72 {

namespace {

constexpr int fixed_shift = 13;
constexpr int64_t fixed_one = int64_t{1} << fixed_shift;
constexpr double tenth_degree = 0.0017453292519444444;

struct Walk {
    int64_t a, b;  // the source point of the row's first pixel
};

// put(source row, source x, destination row, destination x) writes a pixel.
template <typename Put>
void walk_rows(const VideoBuffer& src, VideoBuffer& dst, const Rect& to, const RotateSteps& st, Walk start,
               int first_row, int row_step, Put put)
{
    // One unsigned comparison per axis: a negative point wraps above the limit.
    const uint64_t limit_a = static_cast<uint64_t>(src.width) * fixed_one;
    const uint64_t limit_b = static_cast<uint64_t>(src.height) * fixed_one;
    const auto inside = [&](int64_t a, int64_t b) {
        return static_cast<uint64_t>(a) < limit_a && static_cast<uint64_t>(b) < limit_b;
    };
    Walk row = start;
    row.a += int64_t{st.vx} * first_row;
    row.b += int64_t{st.vy} * first_row;
    for (int y = first_row; y < to.h; y += row_step) {
        int64_t a = row.a, b = row.b;
        uint8_t* out = dst.row(to.y + y);
        int x = 0;
        while (x < to.w && !inside(a, b)) {
            a += st.ux;
            b += st.uy;
            ++x;
        }
        for (; x < to.w && inside(a, b); ++x) {
            put(src.row(static_cast<int>(b >> fixed_shift)), static_cast<int>(a >> fixed_shift), out, to.x + x);
            a += st.ux;
            b += st.uy;
        }
        row.a += int64_t{st.vx} * row_step;
        row.b += int64_t{st.vy} * row_step;
    }
}

}  // namespace

RotateSteps rotate_steps(const RotateParams& p)
{
    const double theta = -p.angle * tenth_degree;
    const double k = 8192000.0;
    RotateSteps st;
    st.ux = static_cast<int32_t>(std::trunc(k * std::cos(theta) / p.p * 1000 / p.r));
    st.uy = static_cast<int32_t>(std::trunc(k * std::sin(theta) / p.q * 1000 / p.r));
    st.vx = static_cast<int32_t>(std::trunc(-k * std::sin(theta) / p.p * 1000 / p.s));
    st.vy = static_cast<int32_t>(std::trunc(k * std::cos(theta) / p.q * 1000 / p.s));
    return st;
}

Rect rotated_copy(const VideoBuffer& src, VideoBuffer& dst, Rect to, const RotateParams& p)
{
    if (p.p == 0 || p.q == 0 || p.r == 0 || p.s == 0 || (!src.is8bit && dst.is8bit)) return {};
    // The destination rectangle cut to the page.
    const int32_t x1 = std::min<int64_t>(int64_t{to.x} + to.w, dst.width);
    const int32_t y1 = std::min<int64_t>(int64_t{to.y} + to.h, dst.height);
    to.x = std::max(to.x, 0);
    to.y = std::max(to.y, 0);
    to.w = x1 - to.x;
    to.h = y1 - to.y;
    if (to.w <= 0 || to.h <= 0) return {};
    const RotateSteps st = rotate_steps(p);
    // The source centre in fixed point, in 32-bit arithmetic as scripts
    // expect (centres beyond about 262,000 hundredths wrap).
    const int32_t cx8 = static_cast<int32_t>(static_cast<uint32_t>(p.scx) * 8192u) / 100;
    const int32_t cy8 = static_cast<int32_t>(static_cast<uint32_t>(p.scy) * 8192u) / 100;
    const int64_t ccx = p.dcx / 100, ccy = p.dcy / 100;
    const Walk start{cx8 - (ccx - to.x) * st.ux - (ccy - to.y) * st.vx,
                     cy8 - (ccx - to.x) * st.uy - (ccy - to.y) * st.vy};
    const int first_row = p.interlace == 2 ? 1 : 0;
    const int row_step = p.interlace == 1 || p.interlace == 2 ? 2 : 1;
    if (src.is8bit && dst.is8bit) {
        walk_rows(src, dst, to, st, start, first_row, row_step,
                  [](const uint8_t* in, int sx, uint8_t* out, int dx) { out[dx] = in[sx]; });
    } else if (!src.is8bit) {
        walk_rows(src, dst, to, st, start, first_row, row_step, [](const uint8_t* in, int sx, uint8_t* out, int dx) {
            out[dx * 3] = in[sx * 3];
            out[dx * 3 + 1] = in[sx * 3 + 1];
            out[dx * 3 + 2] = in[sx * 3 + 2];
        });
    } else {
        const Palette& palette = *src.palette;
        walk_rows(src, dst, to, st, start, first_row, row_step, [&](const uint8_t* in, int sx, uint8_t* out, int dx) {
            const PaletteEntry& e = palette[in[sx]];
            out[dx * 3] = e.blue;
            out[dx * 3 + 1] = e.green;
            out[dx * 3 + 2] = e.red;
        });
    }
    repaint_request(&dst, &to);
    return to;
}

void op_grp_rotate_copy(int32_t src, int32_t dst, const Rect& to, const RotateParams& params)
{
    if (!transform_pages_usable("grp_rotate_copy", src, dst)) return;
    VideoBuffer* in = page_find(src);
    VideoBuffer* out = page_find(dst);
    update_lock();
    const Rect done = rotated_copy(*in, *out, to, params);
    VideoBuffer* anti_in = anti_buffer(src);
    VideoBuffer* anti_out = anti_buffer(dst);
    if (anti_in && anti_out) rotated_copy(*anti_in, *anti_out, to, params);
    update_unlock();
    graphics_links().page_changed(dst, &done);
}

}  // namespace r72
