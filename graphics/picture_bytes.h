// Little-endian fields of picture headers. The caller has checked that the
// bytes exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace r72 {

inline uint16_t read_u16(std::span<const uint8_t> data, size_t at)
{
    return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
}

inline uint32_t read_u32(std::span<const uint8_t> data, size_t at)
{
    return uint32_t{data[at]} | (uint32_t{data[at + 1]} << 8) | (uint32_t{data[at + 2]} << 16) |
           (uint32_t{data[at + 3]} << 24);
}

inline void put_u16(uint8_t* to, uint32_t value)
{
    to[0] = static_cast<uint8_t>(value);
    to[1] = static_cast<uint8_t>(value >> 8);
}

inline void put_u32(uint8_t* to, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace r72
