// The keyed copy of an 8-bit page: a transparency colour that is not
// copied, and a half-transparency index drawn as a tint of what lies
// below.
#pragma once

#include <cstdint>

#include "graphics/rect.h"

namespace r72 {

struct VIDPAGE;

// The key of one copy; -1 leaves a part unset. Colours are colour
// operands, looked up in the source palette.
struct CopyKey {
    int32_t transparency = -1;
    int32_t half_index = -1;
    int32_t half_colour = -1;   // 0x00BBGGRR
    int32_t half_percent = -1;  // how much of the destination shows through
};

// The key that a page's attributes give.
CopyKey copy_key_of(const VIDPAGE& page);

// Copies `rect` of the 8-bit page `src` to (dx, dy) of `dst` (numbers as
// for page_copy). With no part of the key set it is page_copy. Pixels of
// the transparency index are skipped; onto a 24-bit page, pixels of the
// half index tint the destination with the half colour and the others take
// their palette colour; onto an 8-bit page every other index is copied. A
// transparency colour without a half index makes no tint. A 24-bit source
// is copied plainly.
void page_copy_keyed(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy, const CopyKey& key);

}  // namespace r72
