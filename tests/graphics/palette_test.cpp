/*
 * Checks the default palette's layout and how nearest_palette_index picks an entry. An operand
 * with 0x01 in its top byte names the index directly. A colour, given as 0xBBGGRR, goes to the
 * entry with the smallest largest channel difference, then the smallest sum, then the lower index.
 */
#include "graphics/palette.h"

#include <gtest/gtest.h>

using namespace r72;

TEST(DefaultPalette, IsAColourCubeWithGreysAndWhite)
{
    const Palette& p = default_palette();
    EXPECT_EQ(p[0], (PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(p[1], (PaletteEntry{51, 0, 0, 0}));    // blue steps first
    EXPECT_EQ(p[6], (PaletteEntry{0, 0, 51, 0}));    // then red
    EXPECT_EQ(p[36], (PaletteEntry{0, 42, 0, 0}));   // then green
    EXPECT_EQ(p[251], (PaletteEntry{255, 255, 255, 0}));
    for (int i = 252; i < 255; ++i)
        EXPECT_EQ(p[i], (PaletteEntry{254, 254, 254, 0}));
    EXPECT_EQ(p[255], (PaletteEntry{255, 255, 255, 0}));
}

TEST(NearestPaletteIndex, IndexOperandsNameTheirEntryWhateverThePaletteHolds)
{
    Palette p{};
    EXPECT_EQ(nearest_palette_index(p, 0x01000005), 5);
    EXPECT_EQ(nearest_palette_index(default_palette(), 0x010000FF), 255);
}

TEST(NearestPaletteIndex, PicksTheClosestEntry)
{
    const Palette& p = default_palette();
    EXPECT_EQ(nearest_palette_index(p, 0x000000), 0);
    EXPECT_EQ(nearest_palette_index(p, 0x330000), 1);  // blue 51: bits 16..23
    EXPECT_EQ(nearest_palette_index(p, 0x000033), 6);  // red 51
    // Entries 251 and 255 are both white, and the lower one is returned.
    EXPECT_EQ(nearest_palette_index(p, 0xFFFFFF), 251);  // first exact match
    // 0x010101 has 0x01 only in its low bytes, so it is a colour, and black is the nearest entry.
    EXPECT_EQ(nearest_palette_index(p, 0x010101), 0);
}

TEST(NearestPaletteIndex, TiesGoToTheSmallestSumThenTheLowerIndex)
{
    Palette p{};
    p.fill({200, 200, 200, 0});
    p[3] = {10, 10, 10, 0};  // largest difference 10, sum 30
    p[4] = {0, 0, 10, 0};    // largest difference 10, sum 10
    p[5] = {0, 10, 0, 0};    // largest difference 10, sum 10, later
    EXPECT_EQ(nearest_palette_index(p, 0), 4);
    // The cache must notice a changed palette.
    p[2] = {0, 0, 0, 0};
    EXPECT_EQ(nearest_palette_index(p, 0), 2);
}
