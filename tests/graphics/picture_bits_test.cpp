/*
 * Checks the picture bit reader and writer. The reader takes bits from bit zero upward in each
 * little-endian 32-bit word and builds multi-bit values with the first bit read as the most
 * significant. Length codes written by the writer read back unchanged, and an over-long run of
 * ones is refused with -1. Reading past the data gives zeros, and ran_out turns true only when a
 * bit beyond the zero-completed last word is asked for.
 */
#include <gtest/gtest.h>

#include "graphics/picture_bits.h"

namespace r72 {
namespace {

TEST(PictureBits, BitsComeFromBitZeroUpAndValuesMostSignificantFirst)
{
    // Word 0x00000006: bits 0..3 are 0, 1, 1, 0.
    const uint8_t data[] = {0x06, 0x00, 0x00, 0x00};
    PictureBitReader reader(data);
    // The bits come out in the order 0, 1, 1, 0, and the first one taken is the most significant,
    // so the value is 0b0110 = 6.
    EXPECT_EQ(reader.bits(4), 0b0110u);
    EXPECT_FALSE(reader.ran_out());
}

TEST(PictureBits, WordsAreLittleEndian)
{
    const uint8_t data[] = {0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00};
    PictureBitReader reader(data);
    // After 31 bits the reader sits on bit 31 of the first word, which is the top bit of byte 3
    // (0x80) only if the word is read little-endian.
    reader.bits(31);
    EXPECT_EQ(reader.bit(), 1u);  // bit 31 of the first word
    EXPECT_EQ(reader.bit(), 1u);  // bit 0 of the second
}

TEST(PictureBits, LengthCodesRoundTrip)
{
    const uint32_t values[] = {0, 1, 2, 3, 6, 7, 100, 65535, picture_length_code_max};
    PictureBitWriter writer;
    for (uint32_t value : values)
        writer.length_code(value);
    std::vector<uint8_t> stream = writer.finish();
    // The writer pads its stream to whole 32-bit words.
    EXPECT_EQ(stream.size() % 4, 0u);
    PictureBitReader reader(stream);
    for (uint32_t value : values)
        EXPECT_EQ(uint32_t(reader.length_code()), value);
    EXPECT_FALSE(reader.ran_out());
}

TEST(PictureBits, LengthCodeWithTooManyOnesIsRefused)
{
    PictureBitWriter writer;
    // Twenty-three ones followed by a zero is more than length_code accepts, so the test expects
    // -1 and not a value.
    for (int i = 0; i < 23; ++i)
        writer.bit(1);
    writer.bit(0);
    std::vector<uint8_t> stream = writer.finish();
    PictureBitReader reader(stream);
    EXPECT_EQ(reader.length_code(), -1);
}

TEST(PictureBits, ReadingPastTheEndGivesZerosAndSaysSo)
{
    const uint8_t data[] = {0xFF, 0xFF};  // a partial word is completed with zeros
    PictureBitReader reader(data);
    EXPECT_EQ(reader.bits(16), 0xFFFFu);
    // The two zero-completed bytes still count as data, so ran_out stays false until the next bit,
    // which lies past the word.
    EXPECT_EQ(reader.bits(16), 0u);
    EXPECT_FALSE(reader.ran_out());
    EXPECT_EQ(reader.bit(), 0u);
    EXPECT_TRUE(reader.ran_out());
}

}  // namespace
}  // namespace r72
