// Video pages as scripts see them: a numbered page over the video buffer
// of the same number, with the drawing attributes that the copies honour
// (transparency, half-transparency, linked multiply data) and the source
// offset of the background page.
//
// Fixed roles: page 0 is the screen, page 1 the next screen, 10 the
// message text, 11 the background that sprites are restored from; pages
// of 1000 and above go at every game reset.
#pragma once

#include <cstdint>

namespace r72 {

constexpr int max_vidpage = 123;
// The page number of a free slot.
constexpr int32_t no_page_number = -1;
// Page numbers with a fixed role.
constexpr int32_t screen_page = 0;
constexpr int32_t next_screen_page = 1;
constexpr int32_t message_page = 10;
constexpr int32_t background_page = 11;
constexpr int32_t first_reset_page = 1000;

struct VIDPAGE {
    int32_t number = no_page_number;
    bool is8bit = false;
    int32_t back_offset_x = 0;  // page 11 only
    int32_t back_offset_y = 0;
    bool has_effects = false;
    int32_t transparency = -1;  // colour operand; 8-bit pages only
    int32_t half_index = -1;    // colour operand
    int32_t half_colour = 0;    // 0x00BBGGRR
    int32_t half_percent = 0;   // how much of the destination shows through
    int32_t anti_page = -1;     // 8-bit page with the multiply data

    // Whether the copies must look at the attributes.
    void recompute_effects() { has_effects = transparency != -1 || half_index != -1 || anti_page != -1; }
};

// Makes page `number` (any old page of that number is released first) with
// a buffer of the given size, black. A full table reports "CreateVIDPAGE:
// バッファオーバーフロー" and makes nothing. Returns the page or null.
VIDPAGE* CreateVIDPAGE(int32_t number, int32_t width, int32_t height, bool is24bit);
// Deletes the page and its buffer and unlinks it as anyone's anti page.
// Nothing when there is no such page.
void ReleaseVIDPAGE(int32_t number);
VIDPAGE* vidpage_find(int32_t number);
// The buffer holding a page's multiply data (its anti page), or null when
// the page has none.
struct VideoBuffer;
VideoBuffer* anti_buffer(int32_t number);
// Releases every page numbered `first` or above.
void vidpages_release_from(int32_t first);
// Number of pages in use.
int vidpage_count();
// Empties the table (the buffers are left alone).
void vidpages_clear();

}  // namespace r72
