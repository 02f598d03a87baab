// Which pixel each byte of a run of 3-byte pixels belongs to, for spreading
// per-pixel values over the bytes of 64-byte vectors.
#pragma once

#include <cstdint>

namespace r72 {

// 64 pixels fill three vectors of 64 bytes: byte j of vector k is channel
// (64k + j) % 3 of pixel (64k + j) / 3.
struct BytePixels {
    alignas(64) uint8_t pixel[3][64];
};

constexpr BytePixels make_byte_pixels()
{
    BytePixels b{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 64; ++j) b.pixel[k][j] = static_cast<uint8_t>((64 * k + j) / 3);
    return b;
}

inline constexpr BytePixels byte_pixels = make_byte_pixels();

// The mask of the first n of 64 bytes, for masked loads and stores of a
// row's last vector.
constexpr uint64_t first_bytes(int64_t n)
{
    if (n >= 64) return ~uint64_t{0};
    return n <= 0 ? 0 : (uint64_t{1} << n) - 1;
}

}  // namespace r72
