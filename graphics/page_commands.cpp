/*
 * Carries out the script's page and screen operations, looking pages up through page_find (sizes,
 * pixels) or vidpage_find (effect settings). A bad operand is reported through graphics_report and
 * the operation returns without effect. The effect setters write into the VIDPAGE. The update lock
 * pairs a nesting count with update_lock and update_unlock, and it flushes pending repaints only
 * when the outermost lock is taken.
 */
#include "graphics/page_commands.h"

#include <optional>

#include "graphics/graphics_init.h"
#include "graphics/graphics_links.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"

namespace r72 {

namespace {

// Empty until the first outermost grp_update_lock reads IS_UPDATE (default 1). page_commands_reset
// empties it, so the next outermost lock reads the setting again.
std::optional<int> is_update;

}  // namespace

void op_page_create(int32_t page, int32_t width, int32_t height, int32_t is24bit)
{
    if (page == screen_page) {
        graphics_report("page_create:ページ０を作成してます！");
        return;
    }
    // A negative width makes no picture either.
    if (width <= 0 || height == 0) {
        graphics_report("page_create : 大きさが０のページは作成出来ません！");
        return;
    }
    CreateVIDPAGE(page, width, height, is24bit != 0);
}

void op_page_create_file(int32_t page, std::string_view file_name_sjis)
{
    GraphicsLinks& links = graphics_links();
    PictureInfo info;
    if (!links.picture_info(file_name_sjis, info))
        return;
    if (page == screen_page) {
        graphics_report("page_create_file:ページ０を作成してます！");
        return;
    }
    // An 8-bit picture gets an 8-bit page. When creation fails, nothing is drawn; otherwise the
    // new page is selected first so the picture drawn at (0, 0) lands on it.
    if (!CreateVIDPAGE(page, info.width, info.height, !info.is8bit))
        return;
    page_select(page);
    links.picture_draw(file_name_sjis, 0, 0);
}

void op_page_release(int32_t page)
{
    if (page == screen_page) {
        graphics_report("page_release:ページ０を開放してます！");
        return;
    }
    if (page < message_page)
        return;
    ReleaseVIDPAGE(page);
}

void op_page_set_transparencyi(int32_t page, int32_t colour)
{
    VIDPAGE* p = vidpage_find(page);
    if (!p) {
        graphics_report("page_set_transparencyi:存在しないページが指定されました");
        return;
    }
    // 24-bit pages ignore the key without a report. On 8-bit pages the colour is kept as given,
    // and effects are switched on directly rather than through recompute_effects.
    if (!p->is8bit)
        return;
    p->has_effects = true;
    p->transparency = colour;
}

void op_page_set_halftransparencyi(int32_t page, int32_t index, int32_t colour, int32_t percent)
{
    VIDPAGE* p = vidpage_find(page);
    if (!p) {
        graphics_report("page_set_halftransparencyi:存在しないページが指定されました");
        return;
    }
    p->half_index = index;
    p->half_colour = colour;
    p->half_percent = percent;
    p->recompute_effects();
}

void op_page_set_antidata(int32_t page, int32_t anti_page)
{
    VIDPAGE* p = vidpage_find(page);
    if (!p) {
        graphics_report("page_set_antidata : 存在しないページが指定されました(基本データ)");
        return;
    }
    const VIDPAGE* anti = vidpage_find(anti_page);
    if (!anti) {
        graphics_report("page_set_antidata : 存在しないページが指定されました(乗算データ)");
        return;
    }
    if (!anti->is8bit) {
        graphics_report("page_set_antidata : 乗算データが８Bitでは有りません！");
        return;
    }
    p->anti_page = anti_page;
    p->recompute_effects();
}

int32_t op_page_len_x(int32_t page)
{
    const VideoBuffer* b = page_find(page);
    if (!b) {
        graphics_report("page_len_x:存在しないページが指定されました");
        return 0;
    }
    return b->width;
}

int32_t op_page_len_y(int32_t page)
{
    const VideoBuffer* b = page_find(page);
    if (!b) {
        graphics_report("page_len_y:存在しないページが指定されました");
        return 0;
    }
    return b->height;
}

int32_t op_page_get_free_number()
{
    for (;;) {
        // The base is always a multiple of 16: a random remainder of 5 gives (0x780000 + 5) * 16 =
        // 0x7800050. The block is taken if any of its 16 numbers exists in either table, and then
        // another random base is tried.
        const int32_t base = (0x780000 + graphics_random() % 10000) * 16;
        bool taken = false;
        for (int32_t n = base; n < base + 16 && !taken; ++n)
            taken = page_find(n) || vidpage_find(n);
        if (!taken)
            return base;
    }
}

int32_t op_page_type(int32_t page)
{
    const VideoBuffer* b = page_find(page);
    if (!b)
        return 0;
    return b->is8bit ? 2 : 1;
}

void op_grp_update_lock()
{
    // Only the outermost lock flushes, so repaints already requested reach the screen before
    // drawing is held back. The flush happens only when IS_UPDATE is not 0; nested locks skip it
    // because the count is raised afterwards.
    if (script_update_lock_count() == 0) {
        if (!is_update)
            is_update = graphics_links().env_int("IS_UPDATE", 1);
        if (*is_update != 0)
            repaint_flush();
    }
    update_lock();
    script_update_lock_add(1);
}

void op_grp_update_unlock()
{
    update_unlock();
    script_update_lock_add(-1);
}

void op_grp_redraw(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const Rect rect{x, y, w, h};
    GraphicsLinks& links = graphics_links();
    // Tested from the top: message_page and above come first, then 1 upwards, so only pages 1 to
    // message_page - 1 are composed. Other numbers below 1 do nothing.
    if (page >= message_page) {
        links.page_changed(page, &rect);
    } else if (page >= 1) {
        links.compose(page, &rect, true);
    } else if (page == screen_page) {
        links.update(true, &rect);
        repaint_request(nullptr, &rect);
    }
}

void op_grp_update_rect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const Rect rect{x, y, w, h};
    repaint_request(nullptr, &rect);
    repaint_flush();
}

void op_grp_set_back_offset(int32_t x, int32_t y)
{
    VIDPAGE* p = vidpage_find(background_page);
    if (!p) {
        graphics_report("ページ１１が存在しませン！");
        return;
    }
    p->back_offset_x = x;
    p->back_offset_y = y;
}

int32_t op_grp_point_get(int32_t page, int32_t x, int32_t y)
{
    const VideoBuffer* b = page_find(page);
    if (!b) {
        graphics_report("grp_point_get:存在しないページが指定されました");
        return 0;
    }
    if (x < 0 || y < 0 || x >= b->width || y >= b->height)
        return -1;
    const uint8_t* row = b->row(y);
    if (b->is8bit)
        return colour_of((*b->palette)[row[x]]);
    const uint8_t* p = row + x * 3;
    // The 24-bit bytes are blue, green, red, so bytes 0x10, 0x20, 0x30 give 0x00102030, with red
    // in the low byte as colour_of gives for 8-bit pages.
    return p[2] | (p[1] << 8) | (p[0] << 16);
}

void page_commands_reset() { is_update.reset(); }

}  // namespace r72
