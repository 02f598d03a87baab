/*
 * Implements the picture commands: select a page, then either draw the picture plainly or, when a
 * multiply companion exists, blend it. A blend draws the picture into a 24-bit work buffer and the
 * companion into an 8-bit one, each at its own size. It then reselects the page, mixes pixel by
 * pixel and scales the anti page. Both work buffers are deleted before the update lock is
 * released.
 */
#include "graphics/picture_show.h"

#include <string>

#include "graphics/clip.h"
#include "graphics/graphics_links.h"
#include "graphics/picture_files.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "resource/file_layer.h"

namespace r72 {

namespace {

// The work buffers of the blend; scripts never name buffers this high.
constexpr int32_t picture_buffer = 0x7f000001;
constexpr int32_t companion_buffer = 0x7f000002;

int32_t origin(int32_t value)
{
    // -1 is taken as 0; every other value, negative ones included, passes through unchanged.
    return value == -1 ? 0 : value;
}

bool select_page(int32_t page)
{
    // page_select reports success with 0; any other result counts as a missing page and is
    // reported by its number.
    if (page_select(page) == 0) return true;
    graphics_report("Page[" + std::to_string(page) + "]が存在しません");
    return false;
}

// Draws a picture into a fresh work buffer of its size and depth.
const VideoBuffer* draw_into(int32_t number, std::string_view name, bool is8bit)
{
    // The sizes come from the header, where 0 marks an unknown or broken file, so such a file ends
    // this with no buffer.
    const int32_t width = picture_width(name), height = picture_height(name);
    if (width <= 0 || height <= 0) return nullptr;
    CreateVideoBuffer(width, height, number, is8bit);
    // This leaves the work buffer selected, so the caller must select its page again.
    page_select(number);
    picture_draw(name, 0, 0);
    return page_find(number);
}

void blend_pixels(VideoBuffer& page, const Rect& visible, int32_t x, int32_t y, const VideoBuffer& picture,
                  const VideoBuffer& weights)
{
    for (int row = visible.y; row < visible.y + visible.h; ++row) {
        const int py = row - y;
        // The loop stops at the smaller of picture and companion, so a companion of another size
        // blends only where both have pixels.
        if (py >= picture.height || py >= weights.height) break;
        uint8_t* d = page.row(row);
        const uint8_t* p = picture.row(py);
        const uint8_t* m = weights.row(py);
        for (int col = visible.x; col < visible.x + visible.w; ++col) {
            const int px = col - x;
            if (px >= picture.width || px >= weights.width) break;
            const int f = m[px];
            if (f == 255) continue;
            for (int c = 0; c < 3; ++c) {
                uint8_t& out = d[col * 3 + c];
                // Example with f = 128, P = 200, D = 100: (200 * 128 + 100 * 128) >> 8 = 150.
                out = f == 0 ? p[px * 3 + c] : static_cast<uint8_t>((p[px * 3 + c] * (256 - f) + out * f) >> 8);
            }
        }
    }
}

void weigh_anti(int32_t page, const Rect& visible, int32_t x, int32_t y, const VideoBuffer& weights)
{
    VideoBuffer* anti = anti_buffer(page);
    if (!anti || !anti->is8bit) return;
    for (int row = visible.y; row < visible.y + visible.h && row < anti->height; ++row) {
        if (row - y >= weights.height) break;
        for (int col = visible.x; col < visible.x + visible.w && col < anti->width; ++col) {
            if (col - x >= weights.width) break;
            uint8_t& a = anti->row(row)[col];
            // Example with a = 200, f = 128: 25600 / 255 = 100.
            a = static_cast<uint8_t>(a * weights.row(row - y)[col - x] / 255);
        }
    }
}

}  // namespace

void picture_show_blended(std::string_view name, std::string_view companion, int32_t x, int32_t y)
{
    const int32_t page = page_current_number();
    VideoBuffer* target = page_current();
    if (!target) return;
    if (target->is8bit) {
        // A blend needs colours: an 8-bit page shows the picture as it is.
        picture_draw(name, x, y);
        return;
    }
    Rect visible{x, y, picture_width(name), picture_height(name)};
    // A non-zero result from clip_to_target ends the call before the lock is taken.
    if (clip_to_target(visible) != 0) return;
    update_lock();
    const VideoBuffer* picture = draw_into(picture_buffer, name, false);
    const VideoBuffer* weights = draw_into(companion_buffer, companion, true);
    // This restores the caller's page as drawing target after the two work-buffer draws.
    page_select(page);
    if (picture && weights) {
        blend_pixels(*target, visible, x, y, *picture, *weights);
        weigh_anti(page, visible, x, y, *weights);
    }
    // The change is reported at the companion's size, or as 0 x 0 when the companion gave no
    // buffer.
    const Rect changed{x, y, weights ? weights->width : 0, weights ? weights->height : 0};
    DeleteVideoBuffer(picture_buffer);
    DeleteVideoBuffer(companion_buffer);
    update_unlock();
    graphics_links().page_changed(page, &changed);
}

void op_grp_show_picture(int32_t page, std::string_view name, int32_t x, int32_t y)
{
    x = origin(x);
    y = origin(y);
    if (!select_page(page)) return;
    if (const auto companion = multiply_companion_find(name))
        picture_show_blended(name, *companion, x, y);
    else
        picture_draw(name, x, y);
}

void op_grp_show_picture_sal(int32_t page, std::string_view name, int32_t x, int32_t y)
{
    const std::string sal = name_with_ext(name, "sal");
    x = origin(x);
    y = origin(y);
    if (select_page(page)) picture_draw(sal, x, y);
}

}  // namespace r72
