#include "graphics/picture_codes.h"

#include "engine/interpreter.h"
#include "engine/value_functions.h"
#include "graphics/picture_files.h"

namespace r72 {

namespace {

int32_t pic_len_x(uint16_t)
{
    return picture_width(scr_get_string());
}
int32_t pic_len_y(uint16_t)
{
    return picture_height(scr_get_string());
}
int32_t pic_has_transparency(uint16_t)
{
    return picture_has_transparency(scr_get_string());
}
int32_t pic_is_truecolor(uint16_t)
{
    return picture_is_truecolor(scr_get_string());
}

}  // namespace

void picture_codes_install()
{
    pictures_install();
    value_function_set(0x2010, pic_len_x);
    value_function_set(0x2011, pic_len_y);
    value_function_set(0x2012, pic_has_transparency);
    value_function_set(0x2013, pic_is_truecolor);
}

}  // namespace r72
