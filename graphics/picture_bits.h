// The bit stream shared by ED8 and EDT: consecutive 32-bit little-endian
// words, bits taken from bit 0 upwards; an n-bit value is read with its
// first bit as the most significant. A length code is k one-bits, a zero,
// then k bits v, and stands for 2^k - 1 + v (0 when k = 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace r72 {

// Length codes never have more one-bits than this.
constexpr int picture_length_code_max_ones = 22;
// The largest value a length code can carry.
constexpr uint32_t picture_length_code_max = (1u << (picture_length_code_max_ones + 1)) - 2;

// Reads the bit stream. Past the end of the data it reads zeros and
// remembers that it ran out; a partial last word is completed with zeros.
// Words are loaded bit-reversed into a 64-bit buffer, so that the next n
// bits to read are its top n bits, in the order the values want them.
class PictureBitReader {
public:
    explicit PictureBitReader(std::span<const uint8_t> data)
        : data_(data), total_bits_((uint64_t{data.size()} + 3) / 4 * 32)
    {
    }

    uint32_t bit()
    {
        if (count_ == 0)
            refill();
        uint32_t result = static_cast<uint32_t>(buffer_ >> 63);
        buffer_ <<= 1;
        --count_;
        ++consumed_;
        return result;
    }
    // count is 0 to 32.
    uint32_t bits(int count)
    {
        if (count == 0)
            return 0;
        if (count_ < count)
            refill();
        uint32_t value = static_cast<uint32_t>(buffer_ >> (64 - count));
        buffer_ <<= count;
        count_ -= count;
        consumed_ += count;
        return value;
    }
    // A length code, or -1 when it has more one-bits than any encoder writes.
    int32_t length_code();
    // True once a bit past the end of the data's last word was read.
    bool ran_out() const { return consumed_ > total_bits_; }

private:
    void refill();

    std::span<const uint8_t> data_;
    uint64_t total_bits_;
    uint64_t consumed_ = 0;
    size_t next_ = 0;  // byte offset of the next word
    uint64_t buffer_ = 0;
    int count_ = 0;    // bits left in the buffer
};

// Writes the bit stream; finish() pads the last word with zeros.
class PictureBitWriter {
public:
    void bit(uint32_t value)
    {
        if (value)
            word_ |= mask_;
        mask_ <<= 1;
        if (mask_ == 0)
            flush_word();
    }
    void bits(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    // value must not exceed picture_length_code_max.
    void length_code(uint32_t value);
    std::vector<uint8_t> finish();

private:
    void flush_word();

    std::vector<uint8_t> out_;
    uint32_t word_ = 0;
    uint32_t mask_ = 1;
};

// Bits that length_code(value) writes.
int picture_length_code_bits(uint32_t value);

}  // namespace r72
