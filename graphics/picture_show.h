// Showing pictures on pages by name, as the scripts' picture commands do:
// a picture with a multiply companion is blended over what the page shows,
// the companion's bytes weighing the page against the picture.
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

// Selects `page` and draws the picture `name` at (x, y) (-1 counts as 0);
// with a multiply companion, blended. A missing page is reported and
// nothing is drawn. The page stays selected.
void op_grp_show_picture(int32_t page, std::string_view name, int32_t x, int32_t y);
// The same for the SAL file of the name, without a companion.
void op_grp_show_picture_sal(int32_t page, std::string_view name, int32_t x, int32_t y);

// The blend of the picture `name` with its companion `companion` onto the
// drawing target at (x, y): each pixel becomes (P * (256 - f) + D * f) >> 8
// for the companion byte f, the page pixel D and the picture pixel P
// (f = 0 gives P, f = 255 keeps D); an 8-bit anti page of the target takes
// (anti * f) / 255.
void picture_show_blended(std::string_view name, std::string_view companion, int32_t x, int32_t y);

}  // namespace r72
