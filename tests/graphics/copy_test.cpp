/*
 * Tests page-to-page copies and the row kernels under them: plain copies, alpha copies, anti
 * copies (per-pixel weights read from a separate 8-bit page) and keyed copies (a transparent key
 * and a half-tint index). CreateVIDPAGE makes a 24-bit page when its last argument is true and an
 * 8-bit page when it is false; page 0 is used as a 24-bit page throughout. Each kernel test runs
 * once per instruction set from blend_isas, with BlendIsaLimit capping the dispatch, and compares
 * the result against the scalar formula or the scalar path. Colour operands are 0x00BBGGRR, so
 * 0x000000FF is red.
 */
#include <random>

#include "draw_pixels.h"
#include "graphics/copy_alpha.h"
#include "graphics/copy_anti.h"
#include "graphics/palette_row.h"
#include "graphics/copy_blend.h"
#include "graphics/copy_keyed.h"
#include "graphics/copy_plain.h"
#include "graphics/draw_fill.h"
#include "graphics/draw_tint.h"
#include "graphics_fixture.h"

namespace r72::test {
namespace {

using CopyTest = GraphicsTest;

TEST_F(CopyTest, EightToTwentyFourTakesThePaletteColours)
{
    CreateVIDPAGE(20, 4, 4, false);
    // In the default palette index 255 is white, and index 0, which the rest of the page holds, is
    // black. The copy lands at (10, 10), so source pixel (1, 2) appears at (11, 12).
    index_at(20, 1, 2) = 255;
    page_copy(20, {0, 0, 4, 4}, 0, 10, 10);
    EXPECT_EQ(pixel(0, 11, 12), (Bgr{255, 255, 255}));
    EXPECT_EQ(pixel(0, 10, 10), (Bgr{0, 0, 0}));
}

TEST_F(CopyTest, TwentyFourToEightDoesNothing)
{
    CreateVIDPAGE(20, 4, 4, false);
    page_select(0);
    // A 24-bit source copied onto an 8-bit destination is a no-op, so the index stays 0.
    page_fill(0, 0, 4, 4, 0x00FFFFFF);
    page_copy(0, {0, 0, 4, 4}, 20, 0, 0);
    EXPECT_EQ(index_at(20, 0, 0), 0);
}

TEST_F(CopyTest, CopyOntoItselfUpwardsAndLeftwards)
{
    fill_pattern(0, 6);
    const Bgr moved = pixel(0, 5, 5);
    // Source and destination overlap, with the destination one pixel up and to the left, so each
    // pixel must be read before it is overwritten; pixel (5, 5) must end up at (4, 4).
    page_copy(0, {2, 2, 30, 30}, 0, 1, 1);
    EXPECT_EQ(pixel(0, 4, 4), moved);
}

TEST_F(CopyTest, MissingPageNumberMeansTheDrawingTarget)
{
    CreateVIDPAGE(20, 4, 4, true);
    // Page 555 does not exist. As the destination it stands for the selected page 20, so copying
    // 20 onto it leaves page 20 unchanged; as the source it also resolves to page 20, whose colour
    // then reaches page 0.
    page_select(20);
    page_fill(0, 0, 4, 4, 0x00123456);
    page_copy(20, {0, 0, 4, 4}, 555, 0, 0);
    EXPECT_EQ(pixel(20, 0, 0), (Bgr{0x12, 0x34, 0x56}));
    page_copy(555, {0, 0, 4, 4}, 0, 0, 0);
    EXPECT_EQ(pixel(0, 3, 3), (Bgr{0x12, 0x34, 0x56}));
}

TEST_F(CopyTest, AlphaWeights)
{
    struct Case {
        int32_t opacity;
        int weight;
    } cases[] = {{255, 0}, {0, 256}, {128, 127}, {1, 254}, {-5, 256}, {300, 0}};
    for (const Case& c : cases) EXPECT_EQ(alpha_destination_weight(c.opacity), c.weight) << c.opacity;
}

TEST_F(CopyTest, AlphaOpacityHalfAndEnds)
{
    CreateVIDPAGE(20, 4, 1, true);
    set_pixel(20, 0, 0, {200, 10, 255});
    set_pixel(0, 0, 0, {100, 250, 0});
    // At opacity 128 the destination weight is 127 and the source weight is 129. The destination
    // red is 0, so only the source term remains in the last channel.
    page_copy_alpha(20, {0, 0, 1, 1}, 0, 0, 0, 128);
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{(200 * 129 + 100 * 127) >> 8, (10 * 129 + 250 * 127) >> 8, (255 * 129) >> 8}));
    page_copy_alpha(20, {0, 0, 1, 1}, 0, 0, 0, 255);
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{200, 10, 255}));
    set_pixel(0, 1, 0, {1, 2, 3});
    // Opacity 0 leaves the destination pixel exactly as it was.
    page_copy_alpha(20, {0, 0, 1, 1}, 0, 1, 0, 0);
    EXPECT_EQ(pixel(0, 1, 0), (Bgr{1, 2, 3}));
}

TEST_F(CopyTest, AlphaFromEightBitsUsesTheSameFormula)
{
    CreateVIDPAGE(20, 1, 1, false);
    index_at(20, 0, 0) = 255;  // white
    set_pixel(0, 0, 0, {0, 100, 200});
    // The 8-bit source is expanded through its palette first, so white gives 255 on every channel
    // before the same 129/127 mix.
    page_copy_alpha(20, {0, 0, 1, 1}, 0, 0, 0, 128);
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{(255 * 129) >> 8, (255 * 129 + 100 * 127) >> 8, (255 * 129 + 200 * 127) >> 8}));
}

TEST_F(CopyTest, AlphaOntoEightBitsDoesNothing)
{
    CreateVIDPAGE(20, 4, 4, false);
    // Alpha copies into an 8-bit page draw nothing.
    page_copy_alpha(0, {0, 0, 4, 4}, 20, 0, 0, 255);
    EXPECT_EQ(index_at(20, 0, 0), 0);
}

// Every instruction set the processor has, from the plain loop up.
std::vector<BlendIsa> blend_isas()
{
    std::vector<BlendIsa> isas;
    // The enum is compared by order, so the list holds every set from scalar up to the best one
    // the processor supports.
    for (BlendIsa isa : {BlendIsa::scalar, BlendIsa::sse, BlendIsa::avx2, BlendIsa::avx512})
        if (isa <= blend_isa_best()) isas.push_back(isa);
    return isas;
}

// Runs the blends on one instruction set for a test's lifetime.
class BlendIsaLimit {
public:
    // blend_isa_limit returns the limit that was in force before the call. Keeping it lets the
    // destructor restore that limit even when an ASSERT returns from the test early.
    explicit BlendIsaLimit(BlendIsa isa) : previous_(blend_isa_limit(isa)) {}
    ~BlendIsaLimit() { blend_isa_limit(previous_); }

private:
    BlendIsa previous_;
};

// The vector paths against the formulas, over lengths that leave tails.
TEST_F(CopyTest, BlendRowsMatchTheirFormulas)
{
    // The 203 bytes are filled with arithmetic patterns. The weights run from 0 to 256 through %
    // 257, so the full weight of 256 also appears.
    std::vector<uint8_t> s(203), t(203), out;
    std::vector<uint16_t> w(203);
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<uint8_t>(i * 37 + 11);
        t[i] = static_cast<uint8_t>(i * 91 + 5);
        w[i] = static_cast<uint16_t>((i * 53) % 257);
    }
    for (BlendIsa isa : blend_isas()) {
        const BlendIsaLimit limit(isa);
        // The lengths 0, 15, 31, 32 and 203 end before, inside and exactly on vector widths; bytes
        // at or past n must keep the destination value.
        for (int d : {0, 1, 127, 128, 255, 256})
            for (size_t n : {size_t{0}, size_t{15}, size_t{31}, size_t{32}, size_t{203}}) {
                out = t;
                blend_row_constant(s.data(), out.data(), n, d);
                for (size_t i = 0; i < out.size(); ++i) {
                    // Here d is the destination's weight: d = 0 copies the source and d = 256
                    // keeps the destination.
                    const int expected = i < n ? (s[i] * (256 - d) + t[i] * d) >> 8 : t[i];
                    ASSERT_EQ(out[i], expected) << static_cast<int>(isa) << " " << d << " " << n << " " << i;
                }
            }
        out = t;
        // The weighted row takes one destination weight per byte from w, and gives the source 256
        // - w.
        blend_row_weighted(s.data(), out.data(), w.data(), out.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], (t[i] * w[i] + s[i] * (256 - w[i])) >> 8) << static_cast<int>(isa) << " " << i;
    }
}

// Every pair of source and destination bytes through the opacity blend, for
// every weight, on every instruction set.
TEST_F(CopyTest, ConstantBlendCoversEveryByteAndWeight)
{
    // Byte i uses the low byte of i as the source and its high byte as the destination, so all
    // 65536 pairs appear exactly once. The 7 extra bytes leave a tail after the last full vector.
    std::vector<uint8_t> s(65536 + 7), t(s.size()), out;
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<uint8_t>(i);
        t[i] = static_cast<uint8_t>(i >> 8);
    }
    for (BlendIsa isa : blend_isas()) {
        const BlendIsaLimit limit(isa);
        // Weights 0 through 256 inclusive give 257 runs per instruction set.
        for (int d = 0; d <= 256; ++d) {
            out = t;
            blend_row_constant(s.data(), out.data(), out.size(), d);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], (s[i] * (256 - d) + t[i] * d) >> 8) << static_cast<int>(isa) << " " << d << " " << i;
        }
    }
}

class AntiCopyTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        CreateVIDPAGE(20, 4, 1, true);   // source
        CreateVIDPAGE(21, 4, 1, false);  // its anti data
        // All source pixels are {200, 100, 50} and the first 8 target pixels are {10, 20, 30}. The
        // anti values 0, 255, 128 and 1 give each source pixel its own weight case.
        for (int x = 0; x < 4; ++x) set_pixel(20, x, 0, {200, 100, 50});
        for (int x = 0; x < 8; ++x) set_pixel(0, x, 0, {10, 20, 30});
        const uint8_t weights[4] = {0, 255, 128, 1};
        for (int x = 0; x < 4; ++x) index_at(21, x, 0) = weights[x];
    }
    // mix is the anti formula, with u as the destination's weight out of 256.
    static uint8_t mix(int t, int s, int u) { return static_cast<uint8_t>((t * u + s * (256 - u)) >> 8); }
};

TEST_F(AntiCopyTest, WeightsZeroAndFullWithoutExtra)
{
    // Without an extra, anti value 0 copies the source and 255 keeps the destination. The other
    // values use the anti value itself as the destination's weight.
    page_copy_anti(20, {0, 0, 4, 1}, 0, 0, 0, 21, 0);
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{200, 100, 50}));
    EXPECT_EQ(pixel(0, 1, 0), (Bgr{10, 20, 30}));
    EXPECT_EQ(pixel(0, 2, 0), (Bgr{mix(10, 200, 128), mix(20, 100, 128), mix(30, 50, 128)}));
    EXPECT_EQ(pixel(0, 3, 0), (Bgr{mix(10, 200, 1), mix(20, 100, 1), mix(30, 50, 1)}));
}

TEST_F(AntiCopyTest, ExtraFullFromTwentyFourBits)
{
    // With extra 255, the 24-bit table adds min(255, 254) + 1 = 255 to each value and caps the sum
    // at 256. Only anti 0 still mixes, at weight 255, and every other pixel keeps the destination.
    page_copy_anti(20, {0, 0, 4, 1}, 0, 0, 0, 21, 255);
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{mix(10, 200, 255), mix(20, 100, 255), mix(30, 50, 255)}));
    for (int x = 1; x < 4; ++x) EXPECT_EQ(pixel(0, x, 0), (Bgr{10, 20, 30})) << x;
}

TEST_F(AntiCopyTest, ExtraFromEightBitsAddsOneLess)
{
    // For 8-bit anti data the table adds the extra itself, and for 24-bit data one more. Entries
    // saturate at 256, and an extra above 254 counts as 254. Without an extra, only value 255
    // becomes 256, while 254 stays 254.
    const auto eight = anti_weights(10, true);
    const auto twenty_four = anti_weights(10, false);
    EXPECT_EQ(eight[0], 10);
    EXPECT_EQ(twenty_four[0], 11);
    EXPECT_EQ(eight[245], 255);
    EXPECT_EQ(eight[246], 256);
    EXPECT_EQ(anti_weights(300, true)[1], 255);
    EXPECT_EQ(anti_weights(300, true)[2], 256);
    EXPECT_EQ(anti_weights(0, true)[255], 256);
    EXPECT_EQ(anti_weights(0, true)[254], 254);
}

TEST_F(AntiCopyTest, DestinationAntiDataTakesTheProduct)
{
    CreateVIDPAGE(22, 8, 1, true);
    CreateVIDPAGE(23, 8, 1, false);
    // Page 22 gets page 23, filled with 200, as its own anti data, so the copy must also combine
    // each source anti value with the destination's.
    vidpage_find(22)->anti_page = 23;
    for (int x = 0; x < 8; ++x) index_at(23, x, 0) = 200;
    // The copy lands at x = 2, so x = 1 is outside it and stays 200. Anti 0 gives 0, anti 255
    // keeps 200, and anti 128 gives 200 * 128 / 255.
    page_copy_anti(20, {0, 0, 4, 1}, 22, 2, 0, 21, 0);
    EXPECT_EQ(index_at(23, 1, 0), 200);
    EXPECT_EQ(index_at(23, 2, 0), 0);
    EXPECT_EQ(index_at(23, 3, 0), 200);
    EXPECT_EQ(index_at(23, 4, 0), 200 * 128 / 255);
}

TEST_F(AntiCopyTest, OnlyWhatTheAntiPageCoversIsDrawn)
{
    // Replacing page 21 with a 2-pixel page makes the anti data cover only the first two source
    // pixels, so pixel 2 keeps the target colour.
    CreateVIDPAGE(21, 2, 1, false);  // smaller than the source
    page_copy_anti(20, {0, 0, 4, 1}, 0, 0, 0, 21, 0);
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{200, 100, 50}));
    EXPECT_EQ(pixel(0, 2, 0), (Bgr{10, 20, 30}));
}

TEST_F(AntiCopyTest, NothingOntoEightBits)
{
    CreateVIDPAGE(22, 4, 1, false);
    // A 24-bit source copied onto an 8-bit page draws nothing, with or without anti data.
    page_copy_anti(20, {0, 0, 4, 1}, 22, 0, 0, 21, 0);
    EXPECT_EQ(index_at(22, 0, 0), 0);
}

// The keyed rows on every instruction set, over lengths around the 8-pixel
// blocks, with the key at block edges: only the row's own bytes change.
TEST(KeyedRowTest, EveryInstructionSetWritesTheSameBytes)
{
    uint32_t bgr0[256];
    // bgr0 holds one packed 24-bit colour per index. The check expects output byte 0 of each pixel
    // to be the low byte, byte 1 the next and byte 2 the top one.
    for (uint32_t i = 0; i < 256; ++i) bgr0[i] = (i * 0x010305u + 0x203040u) & 0x00FFFFFFu;
    std::vector<uint8_t> indices(64);
    // Index 9 is the key. It sits at every multiple of 7 and on the last pixel of each 8-pixel
    // block; the other indices come from i * 29.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 7 == 0 || i % 8 == 7 ? 9 : i * 29);
    // Eight guard bytes past the longest row, all 0xAB like the rest, expose any write beyond n
    // pixels.
    const std::vector<uint8_t> before(64 * 3 + 8, 0xAB);
    for (BlendIsa isa : blend_isas()) {
        const BlendIsaLimit limit(isa);
        for (size_t n : {size_t{0}, size_t{7}, size_t{10}, size_t{11}, size_t{19}, size_t{20}, size_t{64}}) {
            std::vector<uint8_t> out = before;
            keyed_row_24(indices.data(), out.data(), bgr0, 9, n);
            for (size_t i = 0; i < out.size(); ++i) {
                const size_t x = i / 3;
                // A pixel counts as written only inside the row and only when its index is not the
                // key.
                const bool written = x < n && indices[x] != 9;
                const int expected = written ? (bgr0[indices[x]] >> (8 * (i % 3))) & 0xFF : 0xAB;
                ASSERT_EQ(out[i], expected) << static_cast<int>(isa) << " " << n << " " << i;
            }
        }
    }
}

// The 8-bit copies through whole pages on every instruction set, against
// what each pixel must become: sizes around the vector widths, odd places
// (alignments), copies of a page onto itself (overlaps), random pictures
// and palettes, keys and half indices at the ends of the index range.
TEST_F(CopyTest, EightBitCopiesEqualTheirPixelRulesOnEveryInstructionSet)
{
    struct Case {
        int width, height;  // of the source page
        Rect from;
        int dx, dy;
        int key, half;      // -1: none
        bool onto_itself;   // the 8-bit copies go onto the source page
    };
    const Case cases[] = {
        {1, 1, {0, 0, 1, 1}, 0, 0, -1, -1, false},      {17, 3, {1, 0, 15, 3}, 3, 1, 0, 255, false},
        {64, 2, {0, 0, 57, 2}, 7, 0, 255, -1, true},    {65, 4, {0, 1, 65, 3}, 1, 5, 9, 9, false},
        {130, 5, {3, 1, 120, 4}, 2, 0, 40, 41, true},   {200, 6, {5, 0, 190, 6}, 0, 0, -1, 7, true},
        {640, 3, {0, 0, 640, 3}, 0, 1, 13, 200, false},
    };
    // A fixed seed makes every run draw the same pictures, so a failure can be repeated.
    std::mt19937 random(8);
    for (BlendIsa isa : blend_isas()) {
        const BlendIsaLimit limit(isa);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "isa " << static_cast<int>(isa) << " width " << c.width << " key "
                                            << c.key << " half " << c.half);
            CreateVIDPAGE(30, c.width, c.height, false);
            // Pages 31 and 32 are 700 by 8, wide enough for every case plus its offset; page 31 is
            // 24-bit and page 32 is 8-bit.
            CreateVIDPAGE(31, 700, 8, true);
            CreateVIDPAGE(32, 700, 8, false);
            // Every byte up to the pitch, padding included, is random, so stale data cannot pass
            // for a correct write.
            for (int32_t page : {30, 31, 32})
                for (int y = 0; y < page_find(page)->height; ++y)
                    for (int x = 0; x < page_find(page)->pitch; ++x) page_find(page)->row(y)[x] = uint8_t(random());
            Palette& palette = *page_find(30)->palette;
            for (PaletteEntry& e : palette) e = {uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())};
            // Keys and half indices alone and in runs.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; x += 1 + int(random() % 9))
                    index_at(30, x, y) = uint8_t(std::max(random() % 2 ? c.key : c.half, 0));
            auto snapshot = [](int32_t page) {
                std::vector<std::vector<uint8_t>> rows;
                for (int y = 0; y < page_find(page)->height; ++y)
                    rows.emplace_back(page_find(page)->row(y), page_find(page)->row(y) + page_find(page)->pitch);
                return rows;
            };
            const auto source = snapshot(30);
            // A copy onto the source page overlaps it. The expectations use the snapshot taken
            // beforehand, so the copy must read the original pixels.
            const int32_t target8 = c.onto_itself ? 30 : 32;
            const auto before8 = snapshot(target8);
            // The key and the half index are given in palette-index form; the half colour
            // 0x00204080 and 30 percent drive the tint.
            const CopyKey key{c.key < 0 ? -1 : palette_index_colour(c.key),
                              c.half < 0 ? -1 : palette_index_colour(c.half), 0x00204080, 30};
            page_copy(30, c.from, 31, c.dx, c.dy);
            const auto plain24 = snapshot(31);
            // The keyed copy is drawn one row lower over the plain copy, so each keyed result can
            // be checked against the plain pixel beneath it. Rows pushed past the 8th are clipped,
            // and the check skips them.
            page_copy_keyed(30, c.from, 31, c.dx, c.dy + 1, key);  // over the plain copy, a row lower
            page_copy_keyed(30, c.from, target8, c.dx, c.dy, key);
            const TintWeights weights = tint_weights(key.half_percent);
            const uint8_t half_bgr[3] = {0x20, 0x40, 0x80};
            for (int r = 0; r < c.from.h; ++r)
                for (int x = 0; x < c.from.w; ++x) {
                    const uint8_t index = source[c.from.y + r][c.from.x + x];
                    const PaletteEntry& colour = palette[index];
                    const uint8_t bgr[3] = {colour.blue, colour.green, colour.red};
                    const int keyed_y = c.dy + 1 + r;
                    const bool keyed_row_in = keyed_y < 8;
                    for (int ch = 0; ch < 3; ++ch) {
                        const int at = (c.dx + x) * 3 + ch;
                        ASSERT_EQ(plain24[c.dy + r][at], bgr[ch]) << "plain at " << x << "," << r;
                        if (!keyed_row_in) continue;
                        const uint8_t old = plain24[keyed_y][at];
                        // A key pixel keeps the old pixel. The half index, unless it equals the
                        // key, tints the old pixel toward half_bgr. Any other index takes its
                        // palette colour.
                        const uint8_t expected = index == c.key                       ? old
                                                 : index == c.half && c.key != c.half ? weights.apply(old, half_bgr[ch])
                                                                                      : bgr[ch];
                        ASSERT_EQ(page_find(31)->row(keyed_y)[at], expected) << "keyed at " << x << "," << r;
                    }
                    const uint8_t old8 = before8[c.dy + r][c.dx + x];
                    // On the 8-bit page only the key matters: key pixels keep the old index, and
                    // every other pixel, the half index included, copies its index.
                    ASSERT_EQ(index_at(target8, c.dx + x, c.dy + r), index == c.key ? old8 : index)
                        << "8-bit at " << x << "," << r;
                }
        }
    }
}

class KeyedCopyTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // The three source pixels are index 0 (black), 255 (white) and 5; they are copied over a
        // target row of grey 100.
        CreateVIDPAGE(20, 3, 1, false);
        index_at(20, 0, 0) = 0;    // black: the key
        index_at(20, 1, 0) = 255;  // white: the half index
        index_at(20, 2, 0) = 5;
        for (int x = 0; x < 3; ++x) set_pixel(0, x, 0, {100, 100, 100});
    }
};

TEST_F(KeyedCopyTest, KeySkipsAndHalfTints)
{
    // The transparency is given as a colour (black). The half index uses palette-index form,
    // 0x01000000 + 255, and the half colour is red 0xFF at 25 percent.
    const CopyKey key{0x000000, 0x01000000 + 255, 0x000000FF, 25};
    page_copy_keyed(20, {0, 0, 3, 1}, 0, 0, 0, key);
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{100, 100, 100}));
    // TintWeights are fractions of 65536 for the two sides of the tint, 25 and 75 percent here.
    const TintWeights w{25 * 65536 / 100, 75 * 65536 / 100};
    EXPECT_EQ(pixel(0, 1, 0), (Bgr{w.apply(100, 0), w.apply(100, 0), w.apply(100, 255)}));
    const PaletteEntry e = default_palette()[5];
    EXPECT_EQ(pixel(0, 2, 0), (Bgr{e.blue, e.green, e.red}));
}

TEST_F(KeyedCopyTest, TransparencyAloneTintsNothing)
{
    // With only a transparency colour there is no half index, so white is drawn as it is.
    page_copy_keyed(20, {0, 0, 3, 1}, 0, 0, 0, CopyKey{0x000000});
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{100, 100, 100}));
    EXPECT_EQ(pixel(0, 1, 0), (Bgr{255, 255, 255}));
}

TEST_F(KeyedCopyTest, NoKeyIsThePlainCopy)
{
    // A default CopyKey keys nothing, so the black index 0 is drawn.
    page_copy_keyed(20, {0, 0, 3, 1}, 0, 0, 0, CopyKey{});
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{0, 0, 0}));
}

TEST_F(KeyedCopyTest, OntoEightBitsOnlyTheKeyCounts)
{
    CreateVIDPAGE(21, 3, 1, false);
    for (int x = 0; x < 3; ++x) index_at(21, x, 0) = 9;
    // Onto 8 bits the half index is copied like any other index; only the key, index 0, leaves the
    // target's 9 in place.
    page_copy_keyed(20, {0, 0, 3, 1}, 21, 0, 0, CopyKey{0x000000, 0x01000000 + 255, 0, 50});
    EXPECT_EQ(index_at(21, 0, 0), 9);
    EXPECT_EQ(index_at(21, 1, 0), 255);
    EXPECT_EQ(index_at(21, 2, 0), 5);
}

TEST_F(KeyedCopyTest, PageAttributesGiveTheKey)
{
    VIDPAGE& page = *vidpage_find(20);
    // 0x01000000 + 5 names palette index 5 as the key. copy_key_of passes it through unchanged and
    // sets no half index.
    page.transparency = 0x01000000 + 5;
    const CopyKey key = copy_key_of(page);
    EXPECT_EQ(key.transparency, 0x01000005);
    EXPECT_EQ(key.half_index, -1);
    page_copy_keyed(20, {0, 0, 3, 1}, 0, 0, 0, key);
    // Index 5 is keyed out, while index 0, which is no longer the key, draws black.
    EXPECT_EQ(pixel(0, 2, 0), (Bgr{100, 100, 100}));
    EXPECT_EQ(pixel(0, 0, 0), (Bgr{0, 0, 0}));
}

}  // namespace
}  // namespace r72::test

namespace r72::test {
namespace {

// The vector anti blends against the weights of the formula, for every
// anti value at every place in a vector, the extras that matter, and row
// lengths that end inside a vector, on every instruction set.
TEST(AntiBlendTest, RowsMatchTheWeightTable)
{
    // The 813 anti values are 256 stepping by 1, then 384 stepping by 7, then 173 full values.
    constexpr size_t longest = 256 * 3 + 45;
    std::vector<uint8_t> s(longest * 3), t(longest * 3), v(longest), out;
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<uint8_t>(i * 37 + 11);
        t[i] = static_cast<uint8_t>(i * 91 + 5);
    }
    // Steps of 1 and then 7: each value lands on every place in a block;
    // then a run of full values, which leaves whole blocks alone.
    for (size_t p = 0; p < longest; ++p) v[p] = static_cast<uint8_t>(p < 256 ? p : p < 640 ? p * 7 : 255);
    for (BlendIsa isa : blend_isas()) {
        const BlendIsaLimit limit(isa);
        for (bool eight : {false, true})
            for (int32_t extra : {0, 1, 100, 253, 254, 255, 1000})
                for (size_t pixels :
                     {size_t{1}, size_t{31}, size_t{32}, size_t{53}, size_t{269}, size_t{305}, longest}) {
                    const auto weights = anti_weights(extra, eight);
                    // add mirrors how anti_weights treats the extra: nothing for 0 or less, capped
                    // at 254, and one more for 24-bit data. The last argument keeps value 255 at
                    // full weight only when there is no extra.
                    const int add = extra <= 0 ? 0 : eight ? std::min(extra, 254) : std::min(extra, 254) + 1;
                    out = t;
                    blend_row_anti(s.data(), out.data(), v.data(), pixels, add, extra <= 0);
                    for (size_t i = 0; i < out.size(); ++i) {
                        // Each byte takes the weight of its own pixel's anti value, v[i / 3].
                        const int w = weights[v[i / 3]];
                        const int expected = i < pixels * 3 ? (t[i] * w + s[i] * (256 - w)) >> 8 : t[i];
                        ASSERT_EQ(out[i], expected)
                            << static_cast<int>(isa) << " " << extra << " " << pixels << " " << i;
                    }
                }
    }
}

// Random rows on every instruction set against the plain loop: lengths
// that end inside a block or on its edge, rows starting at any byte, and
// anti values drawn so that blocks hold none, some or only of the two
// values the vector paths treat apart (0, weight 0 without an extra, and
// the values that keep the destination), or runs of one value.
TEST(AntiBlendTest, RandomRowsMatchThePlainLoop)
{
    std::mt19937 random(72);
    // The five kinds are uniform values; mostly 255 with some 0; no 0 but some 255; only 0 and
    // 255; and, for kind 4, runs of one value that is mostly 255.
    const auto pick = [&](int kind) -> uint8_t {
        const int r = static_cast<int>(random() % 256);
        switch (kind) {
        case 0: return static_cast<uint8_t>(r);
        case 1: return static_cast<uint8_t>(r < 200 ? 255 : r < 230 ? 0 : r);
        case 2: return static_cast<uint8_t>(r < 40 ? 255 : std::max(r, 1));
        case 3: return static_cast<uint8_t>(r < 128 ? 0 : 255);
        default: return static_cast<uint8_t>(r < 250 ? 255 : r);
        }
    };
    for (int round = 0; round < 60; ++round) {
        const size_t pixels = std::vector<size_t>{1, 63, 64, 65, 128, 191, 640, 641}[round % 8];
        // A start offset of 0 to 63 bytes places the row at every alignment.
        const size_t shift = random() % 64;
        std::vector<uint8_t> s(pixels * 3 + shift), t(pixels * 3 + shift), v(pixels + shift);
        for (uint8_t& b : s) b = uint8_t(random());
        for (uint8_t& b : t) b = uint8_t(random());
        const int kind = round % 5;
        for (size_t p = 0; p < v.size(); p += 1 + random() % 70) {
            const uint8_t run = pick(kind);
            // Kind 4 repeats one picked value across each run of up to 70 pixels; the other kinds
            // pick a new value for every pixel.
            for (size_t q = p; q < v.size() && q < p + 70; ++q) v[q] = kind == 4 ? run : pick(kind);
        }
        // The pairs cover no extra with 255 kept full, no extra without it, and extras of 1, 128
        // and 255.
        for (auto [add, keep_full] : {std::pair{0, true}, {0, false}, {1, false}, {128, false}, {255, false}}) {
            std::vector<uint8_t> expected = t;
            {
                // This scope ends before the loop, so the scalar limit is lifted again and the
                // reference comes from the plain loop alone.
                const BlendIsaLimit limit(BlendIsa::scalar);
                blend_row_anti(s.data() + shift, expected.data() + shift, v.data() + shift, pixels, add, keep_full);
            }
            for (BlendIsa isa : blend_isas()) {
                const BlendIsaLimit limit(isa);
                std::vector<uint8_t> out = t;
                blend_row_anti(s.data() + shift, out.data() + shift, v.data() + shift, pixels, add, keep_full);
                ASSERT_EQ(out, expected) << static_cast<int>(isa) << " round " << round << " add " << add;
            }
        }
    }
}

// The 8-bit rows expanded and blended in one pass against the expanded
// row through the weight table, for every index and anti value, on every
// instruction set that has the one-pass form.
TEST(AntiBlendTest, EightBitRowsInOnePassMatchTheWeightTable)
{
    constexpr int longest = 256 * 3 + 45;
    std::mt19937 random(24);
    std::vector<uint8_t> entries(256 * 4), indices(longest), v(longest), t(longest * 3), out;
    for (uint8_t& e : entries) e = uint8_t(random());
    for (int p = 0; p < longest; ++p) {
        indices[p] = uint8_t(random());
        // The anti values are 0 to 255 once each, then 128 full values, then random ones.
        v[p] = static_cast<uint8_t>(p < 256 ? p : p < 384 ? 255 : random());
    }
    for (uint8_t& b : t) b = uint8_t(random());
    // PaletteRow reads 4 bytes per entry. Its bgr0 table builds the expanded source row once,
    // through expand_row_plain, as the reference input.
    const PaletteRow colours(entries.data());
    std::vector<uint8_t> s(longest * 3);
    expand_row_plain(colours.bgr0, indices.data(), s.data(), longest);
    for (BlendIsa isa : blend_isas()) {
        const BlendIsaLimit limit(isa);
        for (int32_t extra : {0, 1, 100, 254, 1000})
            for (int pixels : {1, 63, 64, 65, 130, longest}) {
                const auto weights = anti_weights(extra, true);
                out = t;
                // expand_blend_anti returns false when the current instruction set has no one-pass
                // form, and that case is skipped. The extra is passed clamped to 0..254 because
                // 8-bit anti data adds the extra itself.
                if (!colours.expand_blend_anti(indices.data(), out.data(), v.data(), pixels, std::clamp(extra, 0, 254),
                                               extra <= 0))
                    continue;
                for (size_t i = 0; i < out.size(); ++i) {
                    const int w = weights[v[i / 3]];
                    const int expected = i < size_t(pixels) * 3 ? (t[i] * w + s[i] * (256 - w)) >> 8 : t[i];
                    ASSERT_EQ(out[i], expected) << static_cast<int>(isa) << " " << extra << " " << pixels << " " << i;
                }
            }
    }
}

}  // namespace
}  // namespace r72::test
