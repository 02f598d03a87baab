// Virtual-key codes: the key numbers of the engine's logic. Backends map
// their own key symbols onto these.
#pragma once

#include <cstdint>

namespace r72::vk {
// Mouse buttons have key numbers as well, 0x01, 0x02 and 0x04, with cancel at 0x03 between them.
constexpr uint32_t lbutton = 0x01;
constexpr uint32_t rbutton = 0x02;
constexpr uint32_t cancel = 0x03;
constexpr uint32_t mbutton = 0x04;
constexpr uint32_t back = 0x08;
constexpr uint32_t tab = 0x09;
constexpr uint32_t clear = 0x0C;
constexpr uint32_t enter = 0x0D;
// shift, control and menu are the codes for either side. lshift through rmenu at 0xA0..0xA5 name
// the left and right keys separately.
constexpr uint32_t shift = 0x10;
constexpr uint32_t control = 0x11;
constexpr uint32_t menu = 0x12;  // Alt
constexpr uint32_t pause = 0x13;
constexpr uint32_t capital = 0x14;  // Caps Lock
constexpr uint32_t escape = 0x1B;
constexpr uint32_t space = 0x20;
constexpr uint32_t prior = 0x21;  // Page Up
constexpr uint32_t next = 0x22;   // Page Down
constexpr uint32_t end = 0x23;
constexpr uint32_t home = 0x24;
constexpr uint32_t left = 0x25;
constexpr uint32_t up = 0x26;
constexpr uint32_t right = 0x27;
constexpr uint32_t down = 0x28;
constexpr uint32_t snapshot = 0x2C;
constexpr uint32_t insert = 0x2D;
constexpr uint32_t del = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
constexpr uint32_t key_0 = 0x30;
// A letter is key_a plus its offset from 'A'. For example, 'Q' is 0x41 + 16 = 0x51.
constexpr uint32_t key_a = 0x41;
// Keypad digit n is numpad_0 + n, so 9 is 0x69, just below multiply at 0x6A.
constexpr uint32_t numpad_0 = 0x60;
constexpr uint32_t multiply = 0x6A;
constexpr uint32_t add = 0x6B;
constexpr uint32_t subtract = 0x6D;
constexpr uint32_t decimal = 0x6E;
constexpr uint32_t divide = 0x6F;
// Function key Fn is f1 + n − 1. For example, F12 is 0x70 + 11 = 0x7B.
constexpr uint32_t f1 = 0x70;  // F1..F24 are 0x70..0x87
constexpr uint32_t numlock = 0x90;
constexpr uint32_t scroll = 0x91;
constexpr uint32_t lshift = 0xA0;
constexpr uint32_t rshift = 0xA1;
constexpr uint32_t lcontrol = 0xA2;
constexpr uint32_t rcontrol = 0xA3;
constexpr uint32_t lmenu = 0xA4;
constexpr uint32_t rmenu = 0xA5;
// The oem codes name keys by the characters printed on them. The trailing comments give the
// characters these codes stand for.
constexpr uint32_t oem_1 = 0xBA;       // ; :
constexpr uint32_t oem_plus = 0xBB;
constexpr uint32_t oem_comma = 0xBC;
constexpr uint32_t oem_minus = 0xBD;
constexpr uint32_t oem_period = 0xBE;
constexpr uint32_t oem_2 = 0xBF;       // / ?
constexpr uint32_t oem_3 = 0xC0;       // ` @
constexpr uint32_t oem_4 = 0xDB;       // [
constexpr uint32_t oem_5 = 0xDC;       // backslash
constexpr uint32_t oem_6 = 0xDD;       // ]
constexpr uint32_t oem_7 = 0xDE;       // '
}  // namespace r72::vk
