#include "graphics/keyed_rows.h"

#include <cstring>

namespace r72 {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Whether any of the 8 bytes of `v` equals `index` (false for no index).
bool any_byte_is(uint64_t v, int index)
{
    if (index < 0)
        return false;
    const uint64_t x = v ^ (kOnes * uint64_t(index));
    return ((x - kOnes) & ~x & kHighs) != 0;
}

void keyed_pixel(const KeyedRow& k, uint8_t in, uint8_t* out)
{
    if (in == k.key)
        return;
    if (in == k.half) {
        for (int c = 0; c < 3; ++c)
            out[c] = k.weights.apply(out[c], k.half_bgr[c]);
    } else {
        std::memcpy(out, &k.colours->bgr0[in], 3);
    }
}

}  // namespace

void keyed_row_to_24_plain(const KeyedRow& k, const uint8_t* in, uint8_t* out, int count)
{
    for (int x = 0; x < count; ++x)
        keyed_pixel(k, in[x], out + x * 3);
}

// Eight pixels at a time: a group with neither the key nor the half index
// (tested on all eight bytes at once) is expanded like a plain copy, a
// group all of key is skipped; only mixed groups go pixel by pixel. This
// brings keyed copies of pictures with long opaque or transparent runs
// close to the plain 8 to 24-bit copy.
void keyed_row_to_24(const KeyedRow& k, const uint8_t* in, uint8_t* out, int count)
{
    const uint64_t all_key = k.key >= 0 ? kOnes * uint64_t(k.key) : 0;
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        uint64_t group;
        std::memcpy(&group, in + x, 8);
        if (k.key >= 0 && group == all_key)
            continue;
        if (!any_byte_is(group, k.key) && !any_byte_is(group, k.half))
            k.colours->expand(in + x, out + x * 3, 8);
        else
            keyed_row_to_24_plain(k, in + x, out + x * 3, 8);
    }
    keyed_row_to_24_plain(k, in + x, out + x * 3, count - x);
}

void keyed_row_to_8_plain(const uint8_t* in, uint8_t* out, int count, int key)
{
    for (int x = 0; x < count; ++x)
        if (in[x] != key)
            out[x] = in[x];
}

// A select in place of a branch, so the compiler turns the row into
// vector compares and blends (the plain loop's conditional store stops it).
void keyed_row_to_8(const uint8_t* __restrict in, uint8_t* __restrict out, int count, int key)
{
    if (key < 0) {
        std::memcpy(out, in, size_t(count > 0 ? count : 0));
        return;
    }
    const uint8_t k = uint8_t(key);
    for (int x = 0; x < count; ++x)
        out[x] = in[x] == k ? out[x] : in[x];
}

}  // namespace r72
