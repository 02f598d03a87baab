/*
 * Implements the drawing statements on top of the page copy, fill, tint, gradation and
 * saved-rectangle routines. Each operation checks its pages and reports through graphics_report on
 * failure. Those drawing on one page select it first, because the fill, tint and gradation
 * routines work on the current target. draw_locked brackets the drawing with update_lock and
 * update_unlock, then sends page_changed for the rectangle as given, unclipped. The extended
 * copies choose the anti, keyed or plain path from the source's VIDPAGE attributes through
 * copy_with_effects.
 */
#include "graphics/draw_commands.h"

#include <algorithm>
#include <string>

#include "graphics/copy_alpha.h"
#include "graphics/copy_anti.h"
#include "graphics/copy_keyed.h"
#include "graphics/copy_plain.h"
#include "graphics/draw_fill.h"
#include "graphics/draw_gradation.h"
#include "graphics/draw_saved_rect.h"
#include "graphics/draw_tint.h"
#include "graphics/graphics_links.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"

namespace r72 {

namespace {

bool page_exists(int32_t page)
{
    return page_find(page) != nullptr;
}

// "grpcopy(src->dst) : ", the start of grpcopy's messages.
std::string copy_pages(int32_t src, int32_t dst)
{
    return "grpcopy(" + std::to_string(src) + "->" + std::to_string(dst) + ") : ";
}

void notify_changed(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const Rect rect{x, y, w, h};
    graphics_links().page_changed(page, &rect);
}

// The drawing pattern: draw under the update lock, then report the change.
template <typename Draw>
void draw_locked(int32_t page, const Rect& rect, Draw draw)
{
    // The report goes out only after update_unlock and covers the requested rectangle even when
    // the draw was clipped or drew nothing.
    update_lock();
    draw();
    update_unlock();
    notify_changed(page, rect.x, rect.y, rect.w, rect.h);
}

// The anti page of a page, when both exist.
const VIDPAGE* anti_page_of(const VIDPAGE* page)
{
    // Both an anti_page number and an existing buffer for it are needed; the vidpage_find result
    // is passed on as it is.
    if (!page || page->anti_page == -1 || !page_exists(page->anti_page)) return nullptr;
    return vidpage_find(page->anti_page);
}

// How a source page with effects is copied, given the copy for a 24-bit
// source without anti data. 8-bit sources are keyed; anti data wins.
template <typename PlainCopy>
void copy_with_effects(const VIDPAGE& source, const Rect& rect, int32_t dst, int32_t dx, int32_t dy, int32_t extra,
                       PlainCopy plain)
{
    // Anti data is checked first, so a source with an anti page is never keyed even when it is
    // 8-bit; `extra` reaches only the anti copy.
    if (anti_page_of(&source))
        page_copy_anti(source.number, rect, dst, dx, dy, source.anti_page, extra);
    else if (source.is8bit)
        page_copy_keyed(source.number, rect, dst, dx, dy, copy_key_of(source));
    else
        plain();
}

// 0x2033 and 0x2035 differ only in the opacity of their plain blends.
void extcopy_blended(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy, int32_t a,
                     int32_t plain_opacity)
{
    const VideoBuffer* from = page_find(src);
    const VideoBuffer* to = page_find(dst);
    if (!from || !to) {
        graphics_report("grp_extcopy:存在しないページが指定されました");
        return;
    }
    // A 24-bit source onto an 8-bit page is refused before anything is locked, and no change is
    // reported.
    if (!from->is8bit && to->is8bit) {
        graphics_report("grp_extcopy:24->8Bitのコピーで半透明が指定されました");
        return;
    }
    const VIDPAGE* source = vidpage_find(src);
    // The anti path still gets `a` through copy_with_effects; only this plain blend takes
    // plain_opacity.
    const auto plain = [&] { page_copy_alpha(src, rect, dst, dx, dy, plain_opacity); };
    draw_locked(dst, {dx, dy, rect.w, rect.h}, [&] {
        if (source && source->has_effects)
            copy_with_effects(*source, rect, dst, dx, dy, a, plain);
        else
            plain();
    });
}

}  // namespace

void op_grp_grp_point_set(int32_t page, int32_t x, int32_t y, int32_t colour)
{
    if (!page_exists(page)) {
        graphics_report("grp_grp_point_set:存在しないページが指定されました");
        return;
    }
    // page_fill draws on the current target, so the page is selected first and stays selected
    // afterwards.
    page_select(page);
    draw_locked(page, {x, y, 1, 1}, [&] { page_fill(x, y, 1, 1, colour); });
}

void op_grpcopy(int32_t src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dst, int32_t dx, int32_t dy)
{
    const VideoBuffer* from = page_find(src);
    const VideoBuffer* to = page_find(dst);
    if (!from || !to) {
        // The message names the missing page, the source first: with src 3 missing and dst 5
        // present it starts grpcopy(3->5) : 3 and then the not-found text.
        graphics_report(copy_pages(src, dst) + std::to_string(from ? dst : src) + "のページが存在しません");
        return;
    }
    if (!from->is8bit && to->is8bit) {
        graphics_report(copy_pages(src, dst) +
                        "24Bit->8Bitのコピーです\nFAQ : 乗算データ(???_.ed8)と同名のedtデータが存在するかも！");
        return;
    }
    const Rect rect{x, y, w, h};
    draw_locked(dst, {dx, dy, w, h}, [&] {
        // The anti pages get the same rectangle and offset as the pixel pages, and only when both
        // sides have one.
        page_copy(src, rect, dst, dx, dy);
        const VIDPAGE* src_anti = anti_page_of(vidpage_find(src));
        const VIDPAGE* dst_anti = anti_page_of(vidpage_find(dst));
        if (src_anti && dst_anti) page_copy(src_anti->number, rect, dst_anti->number, dx, dy);
    });
}

void op_grp_swap(int32_t page_a, int32_t x, int32_t y, int32_t w, int32_t h, int32_t page_b, int32_t bx, int32_t by)
{
    if (!page_exists(page_a) || !page_exists(page_b)) {
        graphics_report("grp_swap:ページが見つかりません");
        return;
    }
    // Page B's rectangle is saved before page_copy overwrites it, and page A is selected before
    // page_restore_rect because save and restore both work on the current target; both changes are
    // reported after the lock, B first.
    update_lock();
    SavedRect block;
    page_select(page_b);
    page_save_rect(bx, by, w, h, block);
    page_copy(page_a, {x, y, w, h}, page_b, bx, by);
    page_select(page_a);
    page_restore_rect(x, y, block);
    update_unlock();
    notify_changed(page_b, bx, by, w, h);
    notify_changed(page_a, x, y, w, h);
}

void op_grp_extcopy(int32_t src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dst, int32_t dx, int32_t dy)
{
    if (!page_exists(src) || !page_exists(dst)) {
        graphics_report("grp_extcopy:存在しないページが指定されました");
        return;
    }
    const Rect rect{x, y, w, h};
    const VIDPAGE* source = vidpage_find(src);
    if (!source || !source->has_effects) {
        // Without effects the copy is left to the repaint of the copy itself.
        page_copy(src, rect, dst, dx, dy);
        return;
    }
    // The effects path gets 0 as the anti copy's extra value and page_copy as its plain copy.
    draw_locked(dst, {dx, dy, w, h},
                [&] { copy_with_effects(*source, rect, dst, dx, dy, 0, [&] { page_copy(src, rect, dst, dx, dy); }); });
}

void op_grp_extcopy_opacity(int32_t src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dst, int32_t dx,
                            int32_t dy, int32_t opacity)
{
    if (opacity <= 0) {
        op_grp_extcopy(src, x, y, w, h, dst, dx, dy);
        return;
    }
    // Values above 255 clamp to 255: an opacity of 300 gives a = 255 for both the anti extra and
    // the plain blend.
    const int32_t a = std::min(opacity, 255);
    extcopy_blended(src, {x, y, w, h}, dst, dx, dy, a, a);
}

void op_grp_extcopy_transparency(int32_t src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dst, int32_t dx,
                                 int32_t dy, int32_t level)
{
    if (level <= 0) {
        op_grp_extcopy(src, x, y, w, h, dst, dx, dy);
        return;
    }
    const int32_t a = std::min(level, 255);
    // The anti extra stays `a` while the plain blend is inverted: level 64 gives 64 and a plain
    // opacity of 191.
    extcopy_blended(src, {x, y, w, h}, dst, dx, dy, a, 255 - a);
}

void op_grp_boxfill(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour)
{
    if (!page_exists(page)) {
        graphics_report("grp_boxfill:存在しないページが指定されました");
        return;
    }
    page_select(page);
    draw_locked(page, {x, y, w, h}, [&] { page_fill(x, y, w, h, colour); });
}

void op_grp_boxfill_tint(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t percent)
{
    if (!page_exists(page)) {
        graphics_report("grp_boxfill:存在しないページが指定されました");
        return;
    }
    page_select(page);
    draw_locked(page, {x, y, w, h}, [&] { page_tint(x, y, w, h, colour, percent); });
}

void op_palette_copy(int32_t src, int32_t dst)
{
    const VIDPAGE* from = vidpage_find(src);
    VIDPAGE* to = vidpage_find(dst);
    VideoBuffer* from_buffer = page_find(src);
    VideoBuffer* to_buffer = page_find(dst);
    if (!from || !to || !from_buffer || !to_buffer) {
        graphics_report("palette_copyで存在しないページが指定されました");
        return;
    }
    // A 24-bit page on either side returns without a report and without touching the attributes.
    if (!from_buffer->is8bit || !to_buffer->is8bit) return;
    // All 256 entries are copied from index 0, and then the keyed-copy fields and the effects
    // flag, so copy_key_of on the destination gives the source's key.
    palette_set(*to_buffer, 0, 256, from_buffer->palette->data(), true);
    to->has_effects = from->has_effects;
    to->transparency = from->transparency;
    to->half_index = from->half_index;
    to->half_colour = from->half_colour;
    to->half_percent = from->half_percent;
}

void op_grp_gradationV(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t bottom)
{
    if (!page_exists(page)) {
        const std::string number = std::to_string(page);
        graphics_report("grp_gradationV(" + number + ") : " + number + "のページが存在しません");
        return;
    }
    page_select(page);
    draw_locked(page, {x, y, w, h}, [&] { page_gradation_v(x, y, w, h, top, bottom); });
}

}  // namespace r72
