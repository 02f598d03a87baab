// Window messages as the engine sees them.
//
// The engine's logic was written against a message-based window system and
// keeps its numbers: a message is an id with two parameters, mouse positions
// are packed into the second parameter, keys are virtual-key codes. The
// backends translate their own events into these at the host seam, so no
// engine code ever sees a platform type.
#pragma once

#include <cstdint>

namespace r72 {

struct WindowMessage {
    uint32_t id = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;
};

namespace wm {
constexpr uint32_t activate = 0x0006;
constexpr uint32_t set_focus = 0x0007;
constexpr uint32_t kill_focus = 0x0008;
constexpr uint32_t paint = 0x000F;
constexpr uint32_t close = 0x0010;
constexpr uint32_t quit = 0x0012;
constexpr uint32_t activate_app = 0x001C;
constexpr uint32_t key_down = 0x0100;
constexpr uint32_t key_up = 0x0101;
constexpr uint32_t character = 0x0102;
constexpr uint32_t sys_key_down = 0x0104;
constexpr uint32_t sys_key_up = 0x0105;
constexpr uint32_t command = 0x0111;
constexpr uint32_t sys_command = 0x0112;
constexpr uint32_t timer = 0x0113;
constexpr uint32_t mouse_move = 0x0200;
constexpr uint32_t left_down = 0x0201;
constexpr uint32_t left_up = 0x0202;
constexpr uint32_t left_double = 0x0203;
constexpr uint32_t right_down = 0x0204;
constexpr uint32_t right_up = 0x0205;
constexpr uint32_t right_double = 0x0206;
constexpr uint32_t middle_down = 0x0207;
constexpr uint32_t middle_up = 0x0208;
constexpr uint32_t middle_double = 0x0209;
constexpr uint32_t mouse_wheel = 0x020A;
constexpr uint32_t user = 0x0400;
// The engine's private messages (posted by the timer, the input layer and
// the menus) live at 0x1400 and above; their meaning belongs to the engine.
constexpr uint32_t private_first = 0x1400;
}  // namespace wm

// Flags of the first parameter of mouse messages.
namespace mk {
constexpr uint64_t left = 0x0001;
constexpr uint64_t right = 0x0002;
constexpr uint64_t shift = 0x0004;
constexpr uint64_t control = 0x0008;
constexpr uint64_t middle = 0x0010;
}  // namespace mk

// The second parameter of mouse messages: x in the low 16 bits, y in the
// high 16 bits, both signed client coordinates.
constexpr int64_t pack_point(int x, int y)
{
    return static_cast<int64_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                static_cast<uint16_t>(x));
}
constexpr int point_x(int64_t lparam) { return static_cast<int16_t>(lparam & 0xFFFF); }
constexpr int point_y(int64_t lparam) { return static_cast<int16_t>((lparam >> 16) & 0xFFFF); }

// Wheel messages carry the signed delta (multiples of 120) in the high 16
// bits of the first parameter.
constexpr uint64_t pack_wheel(int delta) { return static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16; }
constexpr int wheel_delta(uint64_t wparam) { return static_cast<int16_t>((wparam >> 16) & 0xFFFF); }

}  // namespace r72
