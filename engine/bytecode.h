// The bytecode of compiled scripts: the codes that frame expressions and
// argument lists, the expression item codes, and the operand encodings
// (16-bit codes, 4-byte integer literals, bytes, NUL-terminated strings).
//
// The interpreter, the compiler and the disassembler all read and write
// operands through these functions, so the encodings live in one place.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace r72 {

// Codes that frame an expression and an argument list.
inline constexpr uint16_t kExpressionOpen = 0x0101;   // also the expression statement
inline constexpr uint16_t kExpressionClose = 0x0102;
inline constexpr uint16_t kArgument = 0x01F0;         // followed by a value
inline constexpr uint16_t kArgumentsEnd = 0x01F1;

// Expression items (postfix). A nested expression is kExpressionOpen.
inline constexpr uint16_t kItemLiteral = 0x0110;   // integer literal
inline constexpr uint16_t kItemVariable = 0x0120;  // string: variable name
inline constexpr uint16_t kItemCall = 0x0130;      // string: function name; "" = value code follows

// Two-operand operators: left is the entry below the top.
inline constexpr uint16_t kOpMultiply = 0x01C0;
inline constexpr uint16_t kOpDivide = 0x01C1;
inline constexpr uint16_t kOpRemainder = 0x01C2;
inline constexpr uint16_t kOpAdd = 0x01C3;
inline constexpr uint16_t kOpSubtract = 0x01C4;
inline constexpr uint16_t kOpShiftRight = 0x01C5;
inline constexpr uint16_t kOpShiftLeft = 0x01C6;
inline constexpr uint16_t kOpLess = 0x01C7;
inline constexpr uint16_t kOpLessEqual = 0x01C8;
inline constexpr uint16_t kOpEqual = 0x01C9;
inline constexpr uint16_t kOpNotEqual = 0x01CA;
inline constexpr uint16_t kOpGreaterEqual = 0x01CB;
inline constexpr uint16_t kOpGreater = 0x01CC;
inline constexpr uint16_t kOpLogicalAnd = 0x01CD;
inline constexpr uint16_t kOpLogicalOr = 0x01CE;
inline constexpr uint16_t kOpBitAnd = 0x01CF;
inline constexpr uint16_t kOpBitOr = 0x01D0;
inline constexpr uint16_t kOperatorFirst = 0x01C0;  // 0x01D1..0x01EF keep left
inline constexpr uint16_t kOperatorLast = 0x01EF;

// Assignment operators: left must be a variable entry.
inline constexpr uint16_t kAssign = 0x0210;
inline constexpr uint16_t kAssignAdd = 0x0211;
inline constexpr uint16_t kAssignSubtract = 0x0212;
inline constexpr uint16_t kAssignDivide = 0x0213;
inline constexpr uint16_t kAssignMultiply = 0x0214;
inline constexpr uint16_t kAssignRemainder = 0x0215;
inline constexpr uint16_t kAssignBitAnd = 0x0216;
inline constexpr uint16_t kAssignBitOr = 0x0217;
inline constexpr uint16_t kAssignFirst = 0x0210;  // 0x0218..0x023F store left back
inline constexpr uint16_t kAssignLast = 0x023F;

// Post-increment and post-decrement of the top entry's variable.
inline constexpr uint16_t kIncrement = 0x0240;
inline constexpr uint16_t kDecrement = 0x0241;
inline constexpr uint16_t kIncrementFirst = 0x0240;  // 0x0242..0x024F change nothing
inline constexpr uint16_t kIncrementLast = 0x024F;

inline constexpr bool is_operator(uint16_t code) { return code >= kOperatorFirst && code <= kOperatorLast; }
inline constexpr bool is_assignment(uint16_t code) { return code >= kAssignFirst && code <= kAssignLast; }
inline constexpr bool is_increment(uint16_t code) { return code >= kIncrementFirst && code <= kIncrementLast; }

// Room of one expression level's operand stack, and of a call's arguments.
inline constexpr int kExpressionStackSize = 32;
inline constexpr int kArgumentSlots = 64;

// A string operand starting with these two bytes names a variable whose
// string handle gives the text.
inline constexpr std::string_view kStringVariablePrefix = "\x01\x20";

// Terminators of the operand lists read up to a marker.
inline constexpr std::string_view kStringListEnd = "SYSTEMOFDOWN";
inline constexpr std::string_view kTagListEnd = "[!none!]";
inline constexpr int32_t kValueListEnd = -999999;
inline constexpr int32_t kPairListEnd = -9999;

// Integer literals: 4 bytes, base-255 digits stored plus 1 (no byte is 0),
// the value zig-zag signed. The literals a 4-byte form can hold lie in
// [kLiteralMin, kLiteralMax].
inline constexpr int32_t kLiteralMin = -(1 << 30);
inline constexpr int32_t kLiteralMax = 1 << 30;

// Decodes any 4 bytes as the interpreter does (32-bit wrapping arithmetic).
// Inline: the interpreter decodes a literal for almost every operand.
inline int32_t decode_literal(const uint8_t bytes[4])
{
    // 255^3 + 255^2 + 255 + 1: one added to each of the four base-255 digits.
    constexpr uint32_t kDigitBias = 0xFE0200;
    const uint32_t stored = ((uint32_t{bytes[3]} * 255 + bytes[2]) * 255 + bytes[1]) * 255 + bytes[0];
    const int32_t v = static_cast<int32_t>(stored - kDigitBias);
    if (v % 2 == 0)
        return v / 2;
    // -((v + 1) / 2) in wrapping 32-bit arithmetic: 0x7FFFFFFF gives 2^30.
    const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(v) + 1u);
    return static_cast<int32_t>(0u - static_cast<uint32_t>(next / 2));
}
// The canonical encoding of value; throws std::out_of_range outside
// [kLiteralMin, kLiteralMax].
std::array<uint8_t, 4> encode_literal(int32_t value);
inline constexpr bool literal_fits(int64_t value) { return value >= kLiteralMin && value <= kLiteralMax; }

// Thrown by CodeReader when an operand runs past the end of the code.
class BytecodeError : public std::runtime_error {
public:
    BytecodeError(const std::string& message, size_t offset)
        : std::runtime_error(message), offset_(offset) {}
    size_t offset() const { return offset_; }

private:
    size_t offset_;
};

// Reads operands from a code area, advancing a position.
class CodeReader {
public:
    explicit CodeReader(std::span<const uint8_t> code, size_t position = 0) : code_(code), position_(position) {}

    uint16_t code();           // 2 bytes, big-endian
    int32_t integer();         // 4-byte literal
    uint8_t byte();
    std::string string();      // raw bytes up to the NUL (not included)
    uint16_t peek_code() const;

    size_t position() const { return position_; }
    void seek(size_t position) { position_ = position; }
    bool at_end() const { return position_ >= code_.size(); }
    size_t size() const { return code_.size(); }

private:
    void need(size_t count, const char* what) const;
    std::span<const uint8_t> code_;
    size_t position_;
};

// Appends operands to a code buffer.
class CodeWriter {
public:
    void code(uint16_t code);
    void integer(int32_t value);
    void byte(uint8_t value);
    void string(std::string_view text);  // the text and its NUL
    void bytes(std::span<const uint8_t> data);
    // Rewrites the literal at offset (placed earlier by integer()).
    void patch_integer(size_t offset, int32_t value);

    size_t size() const { return data_.size(); }
    const std::vector<uint8_t>& data() const { return data_; }
    std::vector<uint8_t>& data() { return data_; }

private:
    std::vector<uint8_t> data_;
};

}  // namespace r72
