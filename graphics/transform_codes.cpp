#include "graphics/transform_codes.h"

#include "engine/interpreter.h"
#include "graphics/transforms.h"

namespace r72 {

namespace {

void modify_copy(uint16_t)
{
    const auto v = scr_get_values<10>();
    op_grp_modify_copy(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
}

// The angle, the four scales and the interlace that end both forms.
void read_rotation_tail(RotateParams& p)
{
    const auto v = scr_get_values<6>();
    p.angle = v[0];
    p.p = v[1];
    p.q = v[2];
    p.r = v[3];
    p.s = v[4];
    p.interlace = v[5];
}

void rotate_copy(uint16_t)
{
    const auto v = scr_get_values<10>();
    RotateParams p;
    p.scx = v[1];
    p.scy = v[2];
    p.dcx = v[4];
    p.dcy = v[5];
    read_rotation_tail(p);
    op_grp_rotate_copy(v[0], v[3], Rect{v[6], v[7], v[8], v[9]}, p);
}

// The destination centre is the rectangle's centre.
void rotate_copy_centred(uint16_t)
{
    const auto v = scr_get_values<8>();
    RotateParams p;
    p.scx = v[1];
    p.scy = v[2];
    const Rect to{v[4], v[5], v[6], v[7]};
    p.dcx = to.x * 100 + to.w * 50;
    p.dcy = to.y * 100 + to.h * 50;
    read_rotation_tail(p);
    op_grp_rotate_copy(v[0], v[3], to, p);
}

// dw and dh are read and not used: the stripes keep the source's size.
void mawatte_copy(uint16_t)
{
    const auto v = scr_get_values<13>();
    op_grp_mawatte_copy(v[0], Rect{v[1], v[2], v[3], v[4]}, v[5], v[6], v[7], v[10], v[11], v[12]);
}

void scroll(uint16_t)
{
    const auto v = scr_get_values<3>();
    op_grp_scroll(v[0], v[1], v[2]);
}

void scroll_rect(uint16_t)
{
    const auto v = scr_get_values<6>();
    op_grp_scroll_rect(Rect{v[0], v[1], v[2], v[3]}, v[4], v[5]);
}

}  // namespace

void transform_codes_install()
{
    statement_handler_set(0x2028, scroll);
    statement_handler_set(0x202B, scroll_rect);
    statement_handler_set(0x2030, modify_copy);
    statement_handler_set(0x2031, rotate_copy);
    statement_handler_set(0x2032, rotate_copy_centred);
    statement_handler_set(0x2036, mawatte_copy);
}

}  // namespace r72
