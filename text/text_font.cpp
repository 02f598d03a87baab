#include "text/text_font.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "host/player_settings.h"

namespace r72 {

namespace {

// The six rows: bold gothic and mincho twice, then the normal weights.
constexpr std::array<FontRow, font_row_count> font_table = {{
    {false, 700},
    {true, 700},
    {false, 700},
    {true, 700},
    {false, 400},
    {true, 400},
}};

TextFont current;
bool changed[2] = {true, true};

}  // namespace

// Declared by text_draw.cpp: the face made for the current font is dropped.
void text_face_discard();

const FontRow& font_row(int index) { return font_table[size_t(index >= 0 && index < font_row_count ? index : 0)]; }

void text_font_set(const TextFont& font)
{
    current = font;
    text_face_discard();
}

void text_font_apply(TextFont font)
{
    if (font.index < 0 || font.index >= font_row_count)
        font.index = player_settings().font;
    if (std::abs(int64_t(font.width) - font.height / 2) < 3)
        font.width = 0;
    if (player_settings().use_antialias) {
        // Saturating: a wild size stays wild instead of wrapping around.
        auto times4 = [](int32_t value) { return int32_t(std::clamp<int64_t>(int64_t(value) * 4, INT32_MIN, INT32_MAX)); };
        font.height = times4(font.height);
        font.width = times4(font.width);
        font.line_height = times4(font.line_height);
        font.advance = times4(font.advance);
    }
    text_font_set(font);
}

const TextFont& text_font_current() { return current; }

void text_font_use(TextUser user, const TextFont& font)
{
    const int own = user == TextUser::message ? 0 : 1;
    if (!changed[own])
        return;
    text_font_apply(font);
    changed[own] = false;
    changed[1 - own] = true;
}

void text_fonts_mark_changed() { changed[0] = changed[1] = true; }

}  // namespace r72
