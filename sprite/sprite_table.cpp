/*
 * Keeps all 384 sprite records in one function-local static array, exposed as a span, and treats
 * them as a packed list ended by the first record numbered no_sprite_number. Counting and lookups
 * scan from the front up to that end marker. Adding writes a template record at the count.
 * Releasing shifts the later records down and refills the last slot. Inserting shifts records up
 * before writing.
 */
#include "sprite/sprite_table.h"

#include <algorithm>

#include "graphics/video_buffer.h"

namespace r72 {

namespace {

std::array<Sprite, sprite_capacity>& records()
{
    static std::array<Sprite, sprite_capacity> table{};
    return table;
}

}  // namespace

std::span<Sprite, sprite_capacity> sprite_table()
{
    return records();
}

int sprite_count()
{
    const auto& table = records();
    // The count is the index of the first free record, so numbers 5, 7, -1 give 2. A full table
    // has no marker, so find_if returns end and the count is 384.
    const auto end =
        std::find_if(table.begin(), table.end(), [](const Sprite& s) { return s.number == no_sprite_number; });
    return static_cast<int>(end - table.begin());
}

int sprite_index(int32_t number)
{
    // Asking for -1 would match the first free record, so it is refused before the scan.
    if (number == no_sprite_number) return -1;
    const auto& table = records();
    for (int i = 0; i < sprite_capacity && table[i].number != no_sprite_number; ++i)
        if (table[i].number == number) return i;
    return -1;
}

Sprite* sprite_find(int32_t number)
{
    const int index = sprite_index(number);
    return index < 0 ? nullptr : &records()[index];
}

Sprite* sprite_add()
{
    const int count = sprite_count();
    if (count == sprite_capacity) return nullptr;
    records()[count] = Sprite{};
    return &records()[count];
}

void sprite_release_at(int index)
{
    auto& table = records();
    if (index < 0 || index >= sprite_capacity) return;
    std::move(table.begin() + index + 1, table.end(), table.begin() + index);
    table.back() = Sprite{};
}

bool sprite_insert_at(int index, const Sprite& sprite)
{
    auto& table = records();
    const int count = sprite_count();
    if (count == sprite_capacity || index < 0 || index > count) return false;
    std::move_backward(table.begin() + index, table.begin() + count, table.begin() + count + 1);
    table[index] = sprite;
    return true;
}

void sprite_table_clear()
{
    records().fill(Sprite{});
}

void sprite_set_cell(Sprite& sprite, int cell)
{
    const VideoBuffer* page = page_peek(sprite.data_page);
    const int page_width = page ? page->width : 0;
    // The page width divided by the sprite width gives the cells per row. For example, a 320-wide
    // page and a 32-wide sprite give 10, so cell 23 sits at column 3, row 2, with source (96, 2 *
    // height). A missing page or a zero width falls back to one cell per row, which stacks the
    // cells vertically.
    int per_row = sprite.width > 0 ? page_width / sprite.width : 0;
    if (per_row == 0) per_row = 1;
    sprite.source_x = sprite.width * (cell % per_row);
    sprite.source_y = (cell / per_row) * sprite.height;
}

}  // namespace r72
