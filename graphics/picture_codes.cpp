/*
 * Script value functions for pictures: each one reads its picture name with scr_get_string and
 * returns the answer of a picture_files query as a number. picture_codes_install sets up the
 * picture files first, then registers the functions under their codes.
 */
#include "graphics/picture_codes.h"

#include "engine/interpreter.h"
#include "engine/value_functions.h"
#include "graphics/picture_files.h"
#include "resource/file_layer.h"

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

// A picture can be found under its name with EDT, ED8 or JPG.
int32_t pic_exists(uint16_t)
{
    // Each extension is tried in order, and the first file found answers 1.
    const std::string name = scr_get_string();
    for (const char* extension : {"EDT", "ED8", "JPG"})
        if (file_exists(name_with_ext(name, extension)))
            return 1;
    return 0;
}

}  // namespace

void picture_codes_install()
{
    pictures_install();
    value_function_set(0x101F, pic_exists);
    value_function_set(0x2010, pic_len_x);
    value_function_set(0x2011, pic_len_y);
    value_function_set(0x2012, pic_has_transparency);
    value_function_set(0x2013, pic_is_truecolor);
}

}  // namespace r72
