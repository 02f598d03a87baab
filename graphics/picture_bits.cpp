/*
 * Builds the bit-reversal table, refills the reader's 64-bit buffer a word at a time, and encodes
 * or decodes length codes. The writer fills each 32-bit word from bit 0 upwards and emits it
 * little-endian.
 */
#include "graphics/picture_bits.h"

#include <array>
#include <bit>

namespace r72 {

namespace {

constexpr std::array<uint8_t, 256> reversed_bytes = [] {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        for (int bit = 0; bit < 8; ++bit)
            if (i & (1 << bit))
                table[i] |= uint8_t(0x80 >> bit);
    return table;
}();

}  // namespace

void PictureBitReader::refill()
{
    // Keeps at least 33 bits: any read of up to 32 bits finds them.
    while (count_ <= 32) {
        uint32_t reversed = 0;
        for (size_t i = 0; i < 4; ++i) {
            uint8_t byte = next_ + i < data_.size() ? data_[next_ + i] : 0;
            reversed |= uint32_t{reversed_bytes[byte]} << (24 - 8 * i);
        }
        next_ += 4;
        // With count_ at most 32, the new word lands just below the bits still unread. Past the
        // data, zeros are loaded instead.
        buffer_ |= uint64_t{reversed} << (32 - count_);
        count_ += 32;
    }
}

int32_t PictureBitReader::length_code()
{
    int ones = 0;
    while (bit()) {
        if (++ones > picture_length_code_max_ones)
            return -1;
    }
    if (ones == 0)
        return 0;
    return static_cast<int32_t>((1u << ones) - 1 + bits(ones));
}

void PictureBitWriter::flush_word()
{
    for (int i = 0; i < 4; ++i)
        out_.push_back(static_cast<uint8_t>(word_ >> (8 * i)));
    word_ = 0;
    mask_ = 1;
}

void PictureBitWriter::length_code(uint32_t value)
{
    // For 4, bit_width(5) is 3, so ones is 2. That writes 1, 1, 0, then 4 - 3 = 1 as 01: five
    // bits, as picture_length_code_bits reports.
    int ones = std::bit_width(value + 1) - 1;  // 2^ones - 1 <= value < 2^(ones+1) - 1
    for (int i = 0; i < ones; ++i)
        bit(1);
    bit(0);
    bits(value - ((1u << ones) - 1), ones);
}

std::vector<uint8_t> PictureBitWriter::finish()
{
    // A word with no bits yet is not written, so an empty stream gives no bytes.
    if (mask_ != 1)
        flush_word();
    return std::move(out_);
}

int picture_length_code_bits(uint32_t value)
{
    int ones = std::bit_width(value + 1) - 1;
    return 2 * ones + 1;
}

}  // namespace r72
