/*
 * Checks the cross-fade byte blend three ways: the weight tables hold rounded parts,
 * cross_fade_row gives the table-driven row under each instruction-set limit, and fade_row_raise
 * and fade_row_lower clamp at 0 and 255. blend_isa_limit returns the limit it replaces, and each
 * loop puts that value back after its instruction set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/copy_blend.h"
#include "graphics/fade_blend.h"

namespace r72 {
namespace {

// The expected parts follow (127 + index × weight) >> 8 for new_part and (127 + index × (256 −
// weight)) >> 8 for old_part. For weight 1 and index 129 that gives 256 >> 8 = 1 and 33022 >> 8 =
// 128. The two parts can sum below the index: weight 128 and index 1 give 0 and 0.
TEST(FadeBlend, TablesHoldTheRoundedParts)
{
    struct Case {
        int weight, index, new_part, old_part;
    } cases[] = {
        {0, 255, 0, 255},    // 127 >> 8; (127 + 255 * 256) >> 8
        {255, 255, 254, 1},  // (127 + 65025) >> 8; (127 + 255) >> 8
        {128, 255, 127, 127}, {128, 1, 0, 0}, {1, 129, 1, 128},
    };
    for (const Case& c : cases) {
        const CrossFadeTables t = cross_fade_tables(c.weight);
        EXPECT_EQ(t.new_part[c.index], c.new_part) << c.weight << " " << c.index;
        EXPECT_EQ(t.old_part[c.index], c.old_part) << c.weight << " " << c.index;
    }
}

// Every instruction set gives the bytes of the table form, for every
// weight, both extremes of the bytes and lengths around the vector widths.
TEST(FadeBlend, VectorRowsEqualTheTableForm)
{
    std::mt19937 random(7);
    std::vector<uint8_t> fresh(203), old(203);
    for (size_t i = 0; i < fresh.size(); ++i) {
        fresh[i] = static_cast<uint8_t>(random());
        old[i] = static_cast<uint8_t>(random());
    }
    // Puts full contrast both ways at the start: fresh 255 over old 0, then fresh 0 over old 255.
    fresh[0] = old[1] = 255;
    fresh[1] = old[0] = 0;
    for (BlendIsa isa : {BlendIsa::scalar, BlendIsa::sse, BlendIsa::avx2}) {
        const BlendIsa previous = blend_isa_limit(isa);
        for (int weight = 0; weight < 256; ++weight) {
            const CrossFadeTables tables = cross_fade_tables(weight);
            // 15 bytes are shorter than one 16-byte register, and 33 leaves one byte after 32, so
            // the handling of a short tail is checked.
            for (size_t n : {size_t{1}, size_t{15}, size_t{16}, size_t{33}, size_t{64}, size_t{203}}) {
                std::vector<uint8_t> expected(n), got(n);
                cross_fade_row_tables(tables, fresh.data(), old.data(), expected.data(), n);
                cross_fade_row(fresh.data(), old.data(), got.data(), n, weight);
                ASSERT_EQ(got, expected) << "isa " << int(isa) << " weight " << weight << " n " << n;
            }
        }
        blend_isa_limit(previous);
    }
}

TEST(FadeBlend, RaiseAndLowerSaturate)
{
    std::vector<uint8_t> bytes = {0, 100, 250, 255};
    fade_row_raise(bytes.data(), bytes.size(), 10);
    // 250 + 10 stops at 255 and 255 stays put. Lowering by 105 then takes 10 to 0 and 255 to 150.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{10, 110, 255, 255}));
    fade_row_lower(bytes.data(), bytes.size(), 105);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 5, 150, 150}));
}

TEST(FadeBlend, VectorRaiseAndLowerEqualThePlainSums)
{
    std::mt19937 random(11);
    std::vector<uint8_t> start(77);
    for (uint8_t& b : start) b = static_cast<uint8_t>(random());
    for (BlendIsa isa : {BlendIsa::scalar, BlendIsa::sse}) {
        const BlendIsa previous = blend_isa_limit(isa);
        for (int amount : {0, 1, 37, 200, 255}) {
            std::vector<uint8_t> up = start, down = start;
            fade_row_raise(up.data(), up.size(), amount);
            fade_row_lower(down.data(), down.size(), amount);
            for (size_t i = 0; i < start.size(); ++i) {
                // start[i] + amount is computed as an int, so the sum does not wrap before
                // std::min clamps it.
                ASSERT_EQ(up[i], std::min(255, start[i] + amount)) << i;
                ASSERT_EQ(down[i], std::max(0, start[i] - amount)) << i;
            }
        }
        blend_isa_limit(previous);
    }
}

}  // namespace
}  // namespace r72
