// The fast keyed rows against the plain pixel-by-pixel ones, on random
// rows over a table of lengths, offsets, keys and palettes.
#include "graphics/keyed_rows.h"

#include "graphics/copy_blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Case {
    int count;
    int offset;     // start of the row inside its buffer (alignment)
    int key;        // -1: none
    int half;       // -1: none
    int key_share;  // percent of pixels drawn as the key, in runs
};

// Counts run from 0 to 1280, with values one below and one above 8, 16 and 64. The cases {8, 0, 5,
// 5, 0} and {641, 3, 10, 10, 95} give key and half the same index, and cases with key -1 still get
// half runs.
const Case cases[] = {
    {0, 0, 5, -1, 0},      {1, 0, 5, -1, 100},    {7, 1, 5, 9, 50},      {8, 0, 5, 5, 0},
    {9, 3, 0, 255, 30},    {15, 5, 255, -1, 90},  {16, 7, -1, 3, 20},    {17, 2, -1, -1, 0},
    {63, 1, 200, 201, 50}, {64, 4, 7, -1, 40},    {129, 6, 255, 0, 50},  {640, 0, 10, 20, 60},
    {641, 3, 10, 10, 95}, {1280, 5, 0, 1, 10},
};

std::vector<uint8_t> random_row(std::mt19937& random, const Case& c, int span)
{
    std::vector<uint8_t> row(size_t(c.count + c.offset + 16));
    for (auto& v : row)
        v = uint8_t(random());
    // Runs of key and of half pixels, as transparent pictures have them.
    for (int x = 0; x < c.count;) {
        // Run lengths are 1 to span. The callers pass 3 or 20 in turn, for choppy runs and long
        // runs.
        const int run = 1 + int(random() % unsigned(span));
        // A run is key when kind < key_share and a key is set. Otherwise it is half when kind <
        // key_share + 10 and a half index is set, and otherwise the random bytes stay. With key -1
        // and key_share 20, kinds 0 to 29 all become half runs.
        const int kind = int(random() % 100);
        for (int i = 0; i < run && x < c.count; ++i, ++x) {
            if (kind < c.key_share && c.key >= 0)
                row[size_t(c.offset + x)] = uint8_t(c.key);
            else if (kind < c.key_share + 10 && c.half >= 0)
                row[size_t(c.offset + x)] = uint8_t(c.half);
        }
    }
    return row;
}

r72::Palette random_palette(std::mt19937& random)
{
    r72::Palette palette{};
    for (auto& entry : palette) {
        entry.blue = uint8_t(random());
        entry.green = uint8_t(random());
        entry.red = uint8_t(random());
        entry.reserved = uint8_t(random());  // never shows in a pixel
    }
    return palette;
}

// Every instruction set the palette expansion may use.
class KeyedRowsTest : public testing::TestWithParam<r72::BlendIsa> {
protected:
    // Each test runs under one instruction-set limit, and TearDown puts back the limit that
    // blend_isa_limit returned.
    void SetUp() override { previous_ = r72::blend_isa_limit(GetParam()); }
    void TearDown() override { r72::blend_isa_limit(previous_); }

private:
    r72::BlendIsa previous_ = r72::BlendIsa::avx2;
};

TEST_P(KeyedRowsTest, FastRowsEqualPlainRows)
{
    std::mt19937 random(24);
    for (const Case& c : cases) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << "count " << c.count << " offset " << c.offset << " key " << c.key
                                            << " half " << c.half << " round " << round);
            const r72::Palette palette = random_palette(random);
            const r72::PaletteRow colours(palette);
            r72::KeyedRow k;
            k.colours = &colours;
            k.key = c.key;
            k.half = c.half;
            k.weights = r72::tint_weights(int32_t(random() % 101));
            for (auto& v : k.half_bgr)
                v = uint8_t(random());
            const auto in = random_row(random, c, round % 2 ? 3 : 20);

            // Both outputs start from the same random bytes, so any byte that one row writes and
            // the other does not shows up in the comparison. The offset % 3 shift moves the output
            // start by 0 to 2 bytes.
            std::vector<uint8_t> out24(size_t(c.count + 8) * 3);
            for (auto& v : out24)
                v = uint8_t(random());
            auto plain24 = out24;
            r72::keyed_row_to_24(k, in.data() + c.offset, out24.data() + c.offset % 3, c.count);
            r72::keyed_row_to_24_plain(k, in.data() + c.offset, plain24.data() + c.offset % 3, c.count);
            EXPECT_EQ(out24, plain24);

            // The expansion, and the plain expansion as the keyed plain row
            // without a key.
            r72::KeyedRow none = k;
            none.key = none.half = r72::keyed_no_index;
            // After these two calls plain24 equals out24, so the third comparison checks that the
            // keyed plain row with no key or half writes the same bytes as the expansion.
            colours.expand(in.data() + c.offset, out24.data() + c.offset % 3, c.count);
            r72::expand_row_plain(colours.bgr0, in.data() + c.offset, plain24.data() + c.offset % 3, c.count);
            EXPECT_EQ(out24, plain24);
            r72::keyed_row_to_24_plain(none, in.data() + c.offset, plain24.data() + c.offset % 3, c.count);
            EXPECT_EQ(out24, plain24);

            std::vector<uint8_t> out8(size_t(c.count + 16));
            for (auto& v : out8)
                v = uint8_t(random());
            auto plain8 = out8;
            // The 8-bit rows get the same check, with the output shifted by offset % 5 bytes.
            r72::keyed_row_to_8(in.data() + c.offset, out8.data() + c.offset % 5, c.count, c.key);
            r72::keyed_row_to_8_plain(in.data() + c.offset, plain8.data() + c.offset % 5, c.count, c.key);
            EXPECT_EQ(out8, plain8);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Isas, KeyedRowsTest,
                         testing::Values(r72::BlendIsa::scalar, r72::BlendIsa::sse, r72::BlendIsa::avx2, r72::BlendIsa::avx512));

}  // namespace
