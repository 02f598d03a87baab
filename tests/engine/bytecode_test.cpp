/*
 * Checks the literal encoding that turns an int32_t into four bytes and back, and the CodeWriter
 * and CodeReader pair that writes operands and reads them back in the same order. The pinned cases
 * fix exact bytes for a few values. The range test samples the whole literal range and requires
 * every byte to be nonzero. Decoding is also tried on bytes the encoder never produces, and the
 * reader must refuse reads past the end and truncated operands.
 */
#include "engine/bytecode.h"

#include <gtest/gtest.h>

namespace r72 {
namespace {

struct LiteralCase {
    int32_t value;
    std::array<uint8_t, 4> bytes;
};

TEST(Bytecode, PinnedLiteralEncodings)
{
    const LiteralCase cases[] = {
        {0, {0x01, 0x01, 0x01, 0x01}},   {1, {0x03, 0x01, 0x01, 0x01}},   {-1, {0x02, 0x01, 0x01, 0x01}},
        {255, {0x01, 0x03, 0x01, 0x01}}, {1000, {0xD8, 0x08, 0x01, 0x01}}, {-2, {0x04, 0x01, 0x01, 0x01}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_literal(c.value), c.bytes) << c.value;
        EXPECT_EQ(decode_literal(c.bytes.data()), c.value) << c.value;
    }
}

TEST(Bytecode, LiteralsRoundTripOverTheWholeRangeWithoutZeroBytes)
{
    // Steps of 9973 sample the range; both limits are re-encoded on every step, so the ends are
    // checked whatever the step lands on.
    for (int64_t v = kLiteralMin; v <= kLiteralMax; v += 9973) {
        for (int64_t value : {v, int64_t{kLiteralMax}, int64_t{kLiteralMin}}) {
            const auto bytes = encode_literal(static_cast<int32_t>(value));
            for (uint8_t b : bytes)
                ASSERT_NE(b, 0) << value;
            ASSERT_EQ(decode_literal(bytes.data()), value);
        }
    }
    EXPECT_THROW(encode_literal(kLiteralMax + 1), std::out_of_range);
    EXPECT_THROW(encode_literal(kLiteralMin - 1), std::out_of_range);
}

TEST(Bytecode, AnyFourBytesDecodeWithoutOverflow)
{
    // The interpreter's wrapping arithmetic, including bytes a compiler never
    // writes (0 bytes, the largest sums).
    const uint8_t zeros[4] = {0, 0, 0, 0};
    const uint8_t ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // The all-zero input still decodes to a fixed value through wrapping arithmetic rather than
    // overflowing.
    EXPECT_EQ(decode_literal(zeros), static_cast<int32_t>(0u - 0xFE0200u) / 2);
    (void)decode_literal(ones);
}

TEST(Bytecode, ReaderReadsEachOperandKindAndStopsAtTheEnd)
{
    CodeWriter writer;
    writer.code(0x04FF);
    writer.integer(-7);
    writer.byte(9);
    writer.string("abc");
    // The reader must take the operands in the order they were written.
    CodeReader reader(writer.data());
    EXPECT_EQ(reader.code(), 0x04FF);
    EXPECT_EQ(reader.integer(), -7);
    EXPECT_EQ(reader.byte(), 9);
    EXPECT_EQ(reader.string(), "abc");
    EXPECT_TRUE(reader.at_end());
    // Reading past the last operand throws instead of returning garbage.
    EXPECT_THROW(reader.code(), BytecodeError);

    const uint8_t unterminated[] = {'a', 'b'};
    CodeReader bad(unterminated);
    EXPECT_THROW(bad.string(), BytecodeError);
    // Three bytes are one short of a four-byte literal.
    const uint8_t short_literal[] = {1, 1, 1};
    EXPECT_THROW(CodeReader(short_literal).integer(), BytecodeError);
}

}  // namespace
}  // namespace r72
