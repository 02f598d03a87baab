/*
 * Keeps the script-visible pages in a fixed table of max_vidpage slots, each slot free while its
 * number is no_page_number. A page and its video buffer share one number: CreateVIDPAGE makes both
 * and ReleaseVIDPAGE deletes both. Lookups go through vidpage_find, which runs the page access
 * hook first so that put-off drawing is done before any page is seen.
 */
#include "graphics/vidpage.h"

#include <array>

#include "graphics/graphics_links.h"
#include "graphics/video_buffer.h"

namespace r72 {

namespace {

std::array<VIDPAGE, max_vidpage> pages;

VIDPAGE* free_page_slot()
{
    for (VIDPAGE& page : pages)
        if (page.number == no_page_number)
            return &page;
    return nullptr;
}

}  // namespace

VIDPAGE* vidpage_find(int32_t number)
{
    page_access();
    // Free slots carry this number, so it must not be allowed to match one of them.
    if (number == no_page_number)
        return nullptr;
    for (VIDPAGE& page : pages)
        if (page.number == number)
            return &page;
    return nullptr;
}

VideoBuffer* anti_buffer(int32_t number)
{
    const VIDPAGE* page = vidpage_find(number);
    return page && page->anti_page != -1 ? page_find(page->anti_page) : nullptr;
}

VIDPAGE* CreateVIDPAGE(int32_t number, int32_t width, int32_t height, bool is24bit)
{
    // The free marks of the two tables cannot name a page.
    if (number == no_page_number || number == no_buffer_number) {
        graphics_report("CreateVIDPAGE: ページ番号が不正です");
        return nullptr;
    }
    // Releasing first frees a slot when the number is already in use, so remaking an existing page
    // succeeds even when the table is full.
    ReleaseVIDPAGE(number);
    VIDPAGE* page = free_page_slot();
    if (!page) {
        graphics_report("CreateVIDPAGE: バッファオーバーフロー");
        return nullptr;
    }
    *page = VIDPAGE{};
    page->number = number;
    page->is8bit = !is24bit;
    CreateVideoBuffer(width, height, number, !is24bit);
    return page;
}

void ReleaseVIDPAGE(int32_t number)
{
    VIDPAGE* page = vidpage_find(number);
    if (!page)
        return;
    DeleteVideoBuffer(number);
    *page = VIDPAGE{};
    // Pages that used this one as multiply data drop the link, so anti_buffer does not reach a
    // later page of the same number.
    for (VIDPAGE& other : pages)
        if (other.number != no_page_number && other.anti_page == number)
            other.anti_page = -1;
}

void vidpages_release_from(int32_t first)
{
    for (const VIDPAGE& page : pages)
        if (page.number != no_page_number && page.number >= first)
            ReleaseVIDPAGE(page.number);
}

int vidpage_count()
{
    int count = 0;
    for (const VIDPAGE& page : pages)
        count += page.number != no_page_number;
    return count;
}

void vidpages_clear() { pages.fill(VIDPAGE{}); }

}  // namespace r72
