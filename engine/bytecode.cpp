/*
 * Implements the operand encodings declared in the header: encode_literal turns a value into four
 * nonzero base-255 digits, CodeReader pulls codes, literals, bytes and strings from a span while
 * advancing its position, and CodeWriter appends the same forms to a growing byte vector. Each
 * reader method checks the bytes it needs before reading and throws BytecodeError with the offset
 * where the read began, so a caller gets either a whole operand or an exception with the position
 * unchanged.
 */
#include "engine/bytecode.h"

#include <string>

namespace r72 {

std::array<uint8_t, 4> encode_literal(int32_t value)
{
    if (!literal_fits(value))
        throw std::out_of_range("integer literal " + std::to_string(value) + " does not fit in 4 bytes");
    // Zig-zag: 2n for n >= 0, -2n - 1 for n < 0. The two ends use the forms
    // whose signed halving wraps: 0x7FFFFFFF reads as 2^30, 0x80000000 as -2^30.
    uint32_t v = value >= 0 ? 2u * static_cast<uint32_t>(value) : 2u * static_cast<uint32_t>(-int64_t{value}) - 1u;
    // 2n for 2^30 wraps to 0x80000000, which decode_literal halves to -2^30, so the two ends swap
    // forms.
    if (value == kLiteralMax)
        v = 0x7FFFFFFF;
    else if (value == kLiteralMin)
        v = 0x80000000;
    std::array<uint8_t, 4> bytes{};
    for (auto& digit : bytes) {
        // Least significant digit first, each plus 1: value 1 gives v = 2 and the bytes {3, 1, 1,
        // 1}.
        digit = static_cast<uint8_t>(v % 255 + 1);
        v /= 255;
    }
    return bytes;
}

void CodeReader::need(size_t count, const char* what) const
{
    // The first test keeps the subtraction from wrapping once seek() has moved the position past
    // the end.
    if (position_ > code_.size() || code_.size() - position_ < count)
        throw BytecodeError(std::string(what) + " runs past the end of the code", position_);
}

uint16_t CodeReader::code()
{
    const uint16_t value = peek_code();
    position_ += 2;
    return value;
}

uint16_t CodeReader::peek_code() const
{
    need(2, "a code");
    return static_cast<uint16_t>(code_[position_] << 8 | code_[position_ + 1]);
}

int32_t CodeReader::integer()
{
    need(4, "an integer literal");
    const int32_t value = decode_literal(&code_[position_]);
    position_ += 4;
    return value;
}

uint8_t CodeReader::byte()
{
    need(1, "a byte");
    return code_[position_++];
}

std::string CodeReader::string()
{
    const size_t start = position_;
    size_t end = start;
    while (end < code_.size() && code_[end] != 0)
        ++end;
    if (end >= code_.size())
        throw BytecodeError("a string has no terminating NUL", start);
    position_ = end + 1;
    return std::string(reinterpret_cast<const char*>(code_.data() + start), end - start);
}

void CodeWriter::code(uint16_t code)
{
    data_.push_back(static_cast<uint8_t>(code >> 8));
    data_.push_back(static_cast<uint8_t>(code & 0xFF));
}

void CodeWriter::integer(int32_t value)
{
    const auto bytes = encode_literal(value);
    data_.insert(data_.end(), bytes.begin(), bytes.end());
}

void CodeWriter::byte(uint8_t value) { data_.push_back(value); }

void CodeWriter::string(std::string_view text)
{
    data_.insert(data_.end(), text.begin(), text.end());
    data_.push_back(0);
}

void CodeWriter::bytes(std::span<const uint8_t> data) { data_.insert(data_.end(), data.begin(), data.end()); }

void CodeWriter::patch_integer(size_t offset, int32_t value)
{
    const auto bytes = encode_literal(value);
    std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace r72
