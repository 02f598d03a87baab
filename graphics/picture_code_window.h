// Fast reading of the picture bit stream: a 64-bit window the decoders
// peek whole codes from, and block copies of overlapping runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace r72 {

// Reverses the bits within each byte of `word`.
inline uint32_t picture_reverse_byte_bits(uint32_t word)
{
    word = ((word >> 1) & 0x55555555u) | ((word & 0x55555555u) << 1);
    word = ((word >> 2) & 0x33333333u) | ((word & 0x33333333u) << 2);
    return ((word >> 4) & 0x0F0F0F0Fu) | ((word & 0x0F0F0F0Fu) << 4);
}

// The code stream in a 64-bit window whose top bit is the next one to
// read, filled a word at a time: the decoder peeks at a whole code and
// skips its bits at once instead of reading bit by bit. Past the end of the
// data it reads zeros, as PictureBitReader does, and counts them.
class PictureCodeWindow {
public:
    explicit PictureCodeWindow(std::span<const uint8_t> data) : next_(data.data()), end_(data.data() + data.size()) {}

    // Makes at least 33 bits readable.
    void fill()
    {
        if (count_ <= 32)
            load_word();
    }
    uint64_t peek() const { return window_; }
    // n is at most the bits readable.
    void skip(int n)
    {
        window_ <<= n;
        count_ -= n;
    }
    // n is 1 to 32 and at most the bits readable.
    uint32_t take(int n)
    {
        uint32_t value = static_cast<uint32_t>(window_ >> (64 - n));
        skip(n);
        return value;
    }
    // True once a bit past the end of the data's last word was read.
    bool ran_out() const { return zeros_past_end_ > count_; }

private:
    void load_word()
    {
        // Big-endian assembly puts the word's first byte on top; reversing
        // each byte then puts the stream's first bit (bit 0) on top.
        uint32_t word = 0;
        if (end_ - next_ >= 4) {
            word = uint32_t{next_[0]} << 24 | uint32_t{next_[1]} << 16 | uint32_t{next_[2]} << 8 | next_[3];
            next_ += 4;
        } else if (next_ < end_) {
            for (int shift = 24; next_ < end_; shift -= 8)
                word |= uint32_t{*next_++} << shift;
        } else {
            zeros_past_end_ += 32;
        }
        window_ |= uint64_t{picture_reverse_byte_bits(word)} << (32 - count_);
        count_ += 32;
    }

    const uint8_t* next_;
    const uint8_t* end_;
    uint64_t window_ = 0;
    int count_ = 0;           // readable bits at the top of the window
    int zeros_past_end_ = 0;  // bits loaded after the data's last word
};

// Copies `length` bytes from `distance` bytes back, as if one byte at a
// time, so that a distance below the length repeats a pattern. Writes
// nothing past the copy.
inline void picture_copy_back(uint8_t* at, size_t distance, size_t length)
{
    const uint8_t* from = at - distance;
    if (distance >= length) {
        std::memcpy(at, from, length);
    } else if (distance >= 8) {
        // 8-byte steps only read bytes already written; the last step ends
        // exactly at the end of the copy.
        size_t i = 0;
        for (; i + 8 < length; i += 8)
            std::memcpy(at + i, from + i, 8);
        std::memcpy(at + length - 8, from + length - 8, 8);
    } else {
        // A short period (a repeated pixel or pair of pixels): an 8-byte
        // pattern of whole periods stored period after period. The pattern
        // and its step are built without the nine divisions a modulo takes.
        constexpr uint8_t whole_periods[8] = {0, 8, 8, 6, 8, 5, 6, 7};
        uint8_t pattern[8];
        for (size_t k = 0; k < 8; ++k)
            pattern[k] = k < distance ? from[k] : pattern[k - distance];
        const size_t step = whole_periods[distance];
        size_t i = 0;
        for (; i + 8 <= length; i += step)
            std::memcpy(at + i, pattern, 8);
        for (; i < length; ++i)
            at[i] = from[i];
    }
}

}  // namespace r72
