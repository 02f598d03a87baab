#include "graphics/picture_bits.h"

#include <bit>

namespace r72 {

void PictureBitReader::fetch()
{
    word_ = 0;
    if (next_ < data_.size()) {
        for (size_t i = 0; i < 4 && next_ + i < data_.size(); ++i)
            word_ |= uint32_t{data_[next_ + i]} << (8 * i);
    } else {
        ran_out_ = true;
    }
    next_ += 4;
    mask_ = 1;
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
    int ones = std::bit_width(value + 1) - 1;  // 2^ones - 1 <= value < 2^(ones+1) - 1
    for (int i = 0; i < ones; ++i)
        bit(1);
    bit(0);
    bits(value - ((1u << ones) - 1), ones);
}

std::vector<uint8_t> PictureBitWriter::finish()
{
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
