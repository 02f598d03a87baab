// The stripe copy (grp_mawatte_copy): a picture cut into stripes along an
// angle, every other stripe moved one way by a distance and the rest the
// other way, so that at distance 0 the picture is whole again. The script
// repaints afterwards: the copy requests nothing itself.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/clip.h"
#include "graphics/graphics_links.h"
#include "graphics/transforms.h"
#include "graphics/video_buffer.h"

namespace r72 {

namespace {

constexpr double tenth_degree = 0.0017453292519444444;

struct Stripes {
    double cos_t, sin_t;
    int32_t width;   // I
    int32_t period;  // J
    int32_t gy;
};

// Copies the pixels of `from` (already clipped, with its destination `to`)
// that lie outside the stripes through the centre column gx.
void copy_stripes(const VideoBuffer& in, const Rect& from, VideoBuffer& out, const Rect& to, const Stripes& s,
                  int32_t gx)
{
    for (int r = 0; r < from.h; ++r) {
        const int32_t y = from.y + r;
        const double l = s.gy - y;
        const auto m = static_cast<int32_t>(std::trunc((gx - from.x) - l / s.cos_t * s.sin_t));
        const int32_t phase = m > 0 ? m % s.period : s.period + m % s.period;
        const uint8_t* src = in.row(y) + from.x * 3;
        uint8_t* dst = out.row(to.y + r) + to.x * 3;
        for (int32_t k = 0; k < from.w; ++k) {
            const int32_t position = ((k - phase) % s.period + s.period) % s.period;
            if (position >= s.width) std::memcpy(dst + k * 3, src + k * 3, 3);
        }
    }
}

}  // namespace

void op_grp_mawatte_copy(int32_t src, const Rect& from, int32_t dst, int32_t dx, int32_t dy, int32_t stripe,
                         int32_t distance, int32_t angle)
{
    const VideoBuffer* in = page_find(src);
    VideoBuffer* out = page_find(dst);
    if (!in || !out) {
        graphics_report("grp_mawatte_copy:存在しないページが指定されました");
        return;
    }
    if (in->is8bit || out->is8bit) {
        graphics_report("grp_mawatte_copy:8Bitには対応していません");
        return;
    }
    page_select(dst);
    const int32_t z = stripe <= 5 ? 5 : stripe;
    // A right angle would make the stripes infinitely wide.
    if (angle % 1800 == 900) ++angle;
    if (angle % -1800 == -900) --angle;
    const double theta = angle * tenth_degree;
    Stripes s{std::cos(theta), std::sin(theta), 0, 0, from.y + from.h / 2};
    const auto g = static_cast<int32_t>(std::trunc(distance * s.cos_t));
    const auto h = static_cast<int32_t>(std::trunc(distance * s.sin_t));
    s.width = static_cast<int32_t>(std::trunc(z / s.cos_t));
    s.period = std::abs(2 * s.width);
    int32_t gx = from.x + from.w / 2;
    if (s.width < 0) {
        s.width = -s.width;
        gx -= s.width;
    }
    if (s.period == 0) return;
    Rect first_from = from, first_to{dx - h, dy - g, 0, 0};
    if (clip_copy_rects(*in, first_from, *out, first_to) == 0) copy_stripes(*in, first_from, *out, first_to, s, gx);
    Rect second_from = from, second_to{dx + h, dy + g, 0, 0};
    if (clip_copy_rects(*in, second_from, *out, second_to) == 0)
        copy_stripes(*in, second_from, *out, second_to, s, gx + s.width);
}

}  // namespace r72
