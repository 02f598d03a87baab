// The script operations on video pages and the screen gate. Each takes its
// operands already read from the script, in the script's order; errors go
// to the script error report and the operation then has no effect.
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

// 0x1501: a new page, not selected; is24bit 0 makes an 8-bit page.
void op_page_create(int32_t page, int32_t width, int32_t height, int32_t is24bit);
// 0x1509: a page of a picture's size and kind, selected as drawing target,
// with the picture drawn at (0, 0). The name is Shift-JIS.
void op_page_create_file(int32_t page, std::string_view file_name_sjis);
// 0x1502: pages below 10 are never released.
void op_page_release(int32_t page);
// 0x1503: 8-bit pages only.
void op_page_set_transparencyi(int32_t page, int32_t colour);
// 0x1504
void op_page_set_halftransparencyi(int32_t page, int32_t index, int32_t colour, int32_t percent);
// 0x1505: the anti page must be an 8-bit page.
void op_page_set_antidata(int32_t page, int32_t anti_page);
// 0x1506, 0x1507 (values): 0 with a report when there is no such page.
int32_t op_page_len_x(int32_t page);
int32_t op_page_len_y(int32_t page);
// 0x1508 (value): b such that no page is numbered b to b + 15.
int32_t op_page_get_free_number();
// 0x150a (value): 0 no such page, 1 a 24-bit page, 2 an 8-bit page.
int32_t op_page_type(int32_t page);
// 0x2002, 0x2003
void op_grp_update_lock();
void op_grp_update_unlock();
// 0x2004: page 0: a forced sprite update and a repaint of the rectangle;
// pages 1 to 9: the rectangle restored from the background and the
// sprites drawn into it; pages 10 on: the sprites showing that page
// refreshed within the rectangle.
void op_grp_redraw(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h);
// 0x2005: repaints a rectangle of the screen now.
void op_grp_update_rect(int32_t x, int32_t y, int32_t w, int32_t h);
// 0x200d: the source offset of the background page.
void op_grp_set_back_offset(int32_t x, int32_t y);
// 0x2006 (value): the pixel's colour as 0x00BBGGRR; -1 outside the page;
// 0 with a report when there is no such page.
int32_t op_grp_point_get(int32_t page, int32_t x, int32_t y);

// The IS_UPDATE setting as grp_update_lock read it (read once, then kept);
// forgotten by graphics_init.
void page_commands_reset();

}  // namespace r72
