// Transitions on a small headless screen. Each message pump is a point
// where the window may paint: the tests record the screen page there, with
// the virtual clock's time, and may press a mouse button at a chosen pump.
#include <cstring>
#include <vector>

#include "draw_pixels.h"
#include "graphics/copy_plain.h"
#include "graphics/draw_fill.h"
#include "graphics/transitions.h"
#include "graphics_fixture.h"
#include "host/message_pump.h"
#include "host/player_settings.h"
#include "menu/input_events.h"

namespace r72::test {
namespace {

struct Frame {
    uint32_t time;
    std::vector<uint8_t> bytes;
};

std::vector<Frame> frames;
int click_at_frame = -1;

uint32_t now()
{
    return host().clock->milliseconds();
}

std::vector<uint8_t> page_bytes(int32_t page)
{
    const VideoBuffer& b = *page_find(page);
    return {b.pixels, b.pixels + static_cast<size_t>(b.pitch) * b.height};
}

void record_frame()
{
    frames.push_back({now(), page_bytes(0)});
    if (static_cast<int>(frames.size()) == click_at_frame) input_press(input_left, 1);
}

class TransitionTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        input_events_reset();
        transition_services_reset();
        player_settings().effect_speed = 100;
        frames.clear();
        click_at_frame = -1;
        set_paint_hook(record_frame);
        fill_pattern(1, 1);
        fill_pattern(0, 2);
        old_screen = page_bytes(0);
        page_select(0);
    }
    void TearDown() override
    {
        set_paint_hook(nullptr);
        input_events_reset();
        transition_services_reset();
        GraphicsTest::TearDown();
    }

    bool screen_is_next() const { return page_bytes(0) == page_bytes(1); }

    std::vector<uint8_t> old_screen;
};

// Each recorded frame of a cross-fade at rate h is the formula's blend of
// page 1 over the old screen for F = h * ms / 20 at the frame's time; the
// fade ends exactly on page 1.
TEST_F(TransitionTest, CrossFadeFramesFollowTheFormula)
{
    const std::vector<uint8_t> fresh = page_bytes(1);
    const uint32_t start = now();
    const int rate = 51;
    EXPECT_FALSE(cross_fade(1, {0, 0, screen_width, screen_height}, 0, 0, rate));
    int blended = 0;
    for (const Frame& frame : frames) {
        const int weight = static_cast<int>(rate * (frame.time - start) / 20);
        if (weight == 0 || weight > 255 || frame.bytes == fresh) continue;
        ++blended;
        for (size_t i = 0; i < fresh.size(); ++i) {
            const int expected = ((127 + fresh[i] * weight) >> 8) + ((127 + old_screen[i] * (256 - weight)) >> 8);
            ASSERT_EQ(frame.bytes[i], expected) << "byte " << i << " at F " << weight;
        }
    }
    // 255 * 20 / 51 = 100 ms in 5 ms turns: F = 12, 25, ... 255.
    EXPECT_EQ(blended, 20);
    EXPECT_EQ(now() - start, 105u);
    EXPECT_TRUE(screen_is_next());
}

TEST_F(TransitionTest, CrossFadeOfAnEqualPictureChangesNothingAndStillCopies)
{
    page_copy(1, {0, 0, screen_width, screen_height}, 0, 0, 0);
    const uint32_t start = now();
    EXPECT_FALSE(cross_fade(1, {0, 0, screen_width, screen_height}, 0, 0, 1));
    EXPECT_EQ(now(), start);  // no tile changes: no turn was taken
    EXPECT_TRUE(screen_is_next());
}

TEST_F(TransitionTest, AClickEndsACrossFadeOnTheNewPicture)
{
    click_at_frame = 4;
    const uint32_t start = now();
    EXPECT_TRUE(cross_fade(1, {0, 0, screen_width, screen_height}, 0, 0, 1));
    EXPECT_LT(now() - start, 100u);  // a full fade at rate 1 takes 5.1 s
    EXPECT_TRUE(screen_is_next());
}

TEST_F(TransitionTest, FadeTilesSplitLargeRectanglesEightByEight)
{
    EXPECT_EQ(fade_tiles({5, 6, 79, 200}), (std::vector<Rect>{{5, 6, 79, 200}}));
    EXPECT_EQ(fade_tiles({5, 6, 200, 79}).size(), 1u);
    const std::vector<Rect> tiles = fade_tiles({10, 20, 100, 85});
    ASSERT_EQ(tiles.size(), 64u);
    EXPECT_EQ(tiles[0], (Rect{10, 20, 12, 10}));   // 100 / 8 = 12, 85 / 8 = 10
    EXPECT_EQ(tiles[1], (Rect{22, 20, 13, 10}));   // 25 - 12
    EXPECT_EQ(tiles[63], (Rect{97, 94, 13, 11}));  // 87 .. 100, 74 .. 85
    int area = 0;
    for (const Rect& t : tiles) area += t.w * t.h;
    EXPECT_EQ(area, 100 * 85);
}

// Effect 0 waits 40 ms after each of its 12 steps, scaled by the speed; the
// dissolve of effect 8 takes 25 ms a step whatever the speed, which chooses
// the number of steps (2, 2 + 2, 4 x 5; speed 150 takes the slowest).
TEST_F(TransitionTest, StepEffectDurationsFollowTheSpeed)
{
    struct Case {
        int speed;
        int effect;
        uint32_t ms;
    } cases[] = {
        {0, 0, 0},    {50, 0, 240},  {100, 0, 480}, {150, 0, 720},  {0, 8, 50},
        {50, 8, 100}, {100, 8, 500}, {150, 8, 500}, {100, 12, 100}, {0, 14, 0},
    };
    for (const Case& c : cases) {
        fill_pattern(0, 2);
        player_settings().effect_speed = c.speed;
        const uint32_t start = now();
        EXPECT_FALSE(transition_effect(c.effect));
        EXPECT_EQ(now() - start, c.ms) << "speed " << c.speed << " effect " << c.effect;
        EXPECT_TRUE(screen_is_next()) << "speed " << c.speed << " effect " << c.effect;
    }
}

TEST_F(TransitionTest, FixedSpeedFlagReadsAsOneHundred)
{
    player_settings().effect_speed = 0;
    transition_services().fixed_speed = [] { return true; };
    EXPECT_EQ(transition_speed(), 100);
}

TEST_F(TransitionTest, EffectZeroCopiesEveryTwelfthColumnFirst)
{
    const std::vector<uint8_t> fresh = page_bytes(1);
    transition_effect(0);
    // The first recorded frame follows the first step (and its flush).
    const std::vector<uint8_t>& first = frames.front().bytes;
    const int pitch = page_find(0)->pitch;
    for (int x = 0; x < screen_width; ++x) {
        const bool copied = x % 12 == 0;
        const size_t at = static_cast<size_t>(5 * pitch + x * 3);
        EXPECT_EQ(std::memcmp(&first[at], &(copied ? fresh : old_screen)[at], 3) == 0, true) << x;
    }
}

// The first step of the dissolve of effect 8 copies, per speed, the
// pixels of a checkerboard (x mod 2 == y mod 2) or of mask 0x55 (steps 2)
// or 0x11 (steps 5) laid in groups of 8 every 8 * steps pixels from pixel
// (y mod steps) * 8 of row y.
TEST_F(TransitionTest, DissolveFirstStepCopiesItsPattern)
{
    struct Case {
        int speed;
        int steps;
        int mask;  // 0: the checkerboard
    } cases[] = {{0, 2, 0}, {50, 2, 0x55}, {100, 5, 0x11}};
    const std::vector<uint8_t> fresh = page_bytes(1);
    const int pitch = page_find(0)->pitch;
    for (const Case& c : cases) {
        fill_pattern(0, 2);
        frames.clear();
        player_settings().effect_speed = c.speed;
        transition_effect(8);
        ASSERT_FALSE(frames.empty());
        const std::vector<uint8_t>& first = frames.front().bytes;
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x) {
                const int offset = x - (y % c.steps) * 8;
                const bool copied = c.mask == 0 ? x % c.steps == y % c.steps
                                                : offset >= 0 && offset % (8 * c.steps) < 8 &&
                                                      ((c.mask >> (offset % (8 * c.steps))) & 1) != 0;
                const size_t at = static_cast<size_t>(y * pitch + x * 3);
                ASSERT_EQ(std::memcmp(&first[at], &(copied ? fresh : old_screen)[at], 3), 0)
                    << "speed " << c.speed << " at " << x << "," << y;
            }
    }
}

TEST_F(TransitionTest, SpiralNumbersFromSixteenOnAreEffectTwo)
{
    transition_effect(2);
    const std::vector<Frame> two = frames;
    fill_pattern(0, 2);
    frames.clear();
    transition_effect(20);
    ASSERT_EQ(frames.size(), two.size());
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].bytes, two[i].bytes) << i;
}

TEST_F(TransitionTest, AClickDuringTheBoxEndsItAtTheNextStep)
{
    click_at_frame = 5;
    const uint32_t start = now();
    EXPECT_TRUE(transition_effect(6));
    EXPECT_LT(now() - start, 400u);  // 40 steps of 10 ms
    EXPECT_TRUE(screen_is_next());
}

TEST_F(TransitionTest, SkipModeEndsANumberedEffectAtOnce)
{
    transition_services().skip_mode_on = [] { return true; };
    const uint32_t start = now();
    EXPECT_TRUE(transition_effect(0));
    EXPECT_EQ(now(), start);
    EXPECT_TRUE(screen_is_next());
}

TEST_F(TransitionTest, EveryEffectEndsOnTheNextScreen)
{
    for (int n = 0; n < 17; ++n) {
        fill_pattern(0, n + 3);
        transition_effect(n);
        EXPECT_TRUE(screen_is_next()) << n;
    }
}

// grp_white_out -10 at speed 100 without sprites: r = -10, every byte
// rises by 10 * ms / 20 for about 500 ms, then the screen is white.
TEST_F(TransitionTest, WhiteOutFadesUpThenFillsWhite)
{
    const uint32_t start = now();
    op_grp_colour_out(-10, true);
    EXPECT_GE(now() - start, 505u);
    EXPECT_LE(now() - start, 515u);
    const size_t middle = frames.size() / 2;
    const int raised = static_cast<int>(10 * (frames[middle].time - start) / 20);
    for (size_t i = 0; i < 30; ++i) EXPECT_EQ(frames[middle].bytes[i], std::min(255, old_screen[i] + raised)) << i;
    EXPECT_EQ(pixel(0, 7, 9), (Bgr{255, 255, 255}));
    EXPECT_EQ(pixel(1, 7, 9), (Bgr{255, 255, 255}));
}

TEST_F(TransitionTest, BlackOutZeroFillsTheBackPagesAndRunsEffectZero)
{
    CreateVIDPAGE(11, screen_width, screen_height, true);
    CreateVIDPAGE(12, screen_width, screen_height, true);
    fill_pattern(11, 4);
    fill_pattern(12, 5);
    const uint32_t start = now();
    op_grp_colour_out(0, false);
    EXPECT_EQ(now() - start, 480u);
    for (int32_t page : {0, 1, 11, 12}) EXPECT_EQ(pixel(page, 40, 30), (Bgr{0, 0, 0})) << page;
}

TEST_F(TransitionTest, TransitionNumbersBelowZeroAreTimedCrossFades)
{
    // n = -255 at speed 100: rate 255, about 20 ms.
    const uint32_t start = now();
    op_grp_transition(-255);
    EXPECT_LE(now() - start, 25u);
    EXPECT_TRUE(screen_is_next());
}

class MaskWipeTest : public TransitionTest {
protected:
    void SetUp() override
    {
        TransitionTest::SetUp();
        // The mask rises from left to right: 0 at x = 0, 252 at x = 63.
        CreateVIDPAGE(50, screen_width, screen_height, false);
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x) index_at(50, x, y) = static_cast<uint8_t>(x * 4);
    }
};

TEST_F(MaskWipeTest, HardEdgeRevealsHighValuesFirst)
{
    EXPECT_FALSE(mask_wipe(1, 50, 40, 255));
    EXPECT_TRUE(screen_is_next());
    const Bgr fresh_right = pixel(1, 63, 3);
    // Some frame shows the right part new and the left part old, with no
    // pixel between the two.
    bool split = false;
    for (const Frame& frame : frames) {
        const uint8_t* right = &frame.bytes[3 * page_find(0)->pitch + 63 * 3];
        const uint8_t* left = &frame.bytes[3 * page_find(0)->pitch];
        if (Bgr{right[0], right[1], right[2]} == fresh_right &&
            std::memcmp(left, &old_screen[3 * page_find(0)->pitch], 3) == 0)
            split = true;
    }
    EXPECT_TRUE(split);
}

TEST_F(MaskWipeTest, SoftBandBlendsByTheFormula)
{
    // Softness 1: the band spans all 256 levels; the first frame (t = 2 at
    // rate 8) has lo = 254: only mask value 255 would blend, none here.
    // Rate 8 and 5 ms: t = 2 per turn; after 64 turns lo = 128 and a pixel
    // with f = 200 has w = 72.
    EXPECT_FALSE(mask_wipe(1, 50, -8, 1));  // reverse: low values first
    EXPECT_TRUE(screen_is_next());
    int blended = 0;
    const int pitch = page_find(0)->pitch;
    const std::vector<uint8_t> fresh = page_bytes(1);
    for (const Frame& frame : frames) {
        const int x = 10;  // f = 40
        const size_t at = static_cast<size_t>(pitch + x * 3);
        if (frame.bytes[at] != old_screen[at] && frame.bytes[at] != fresh[at]) ++blended;
    }
    EXPECT_GT(blended, 10);
}

TEST_F(MaskWipeTest, WrongMaskIsReportedAndTheNewPictureShown)
{
    CreateVIDPAGE(51, screen_width, screen_height, true);  // 24-bit
    op_grp_mask_wipe(51, 10, 10);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("grp_mask_wipe"), std::string::npos);
    EXPECT_TRUE(screen_is_next());
}

TEST_F(TransitionTest, ATransitionStartedInsideAnotherFinishesAtOnce)
{
    static bool inner_done = false;
    static uint32_t inner_ms = 0;
    inner_done = false;
    set_paint_hook([] {
        if (!inner_done) {
            inner_done = true;
            const uint32_t start = now();
            transition_effect(6);
            inner_ms = now() - start;
        }
    });
    EXPECT_FALSE(cross_fade(1, {0, 0, screen_width, screen_height}, 0, 0, 255));
    EXPECT_TRUE(inner_done);
    EXPECT_EQ(inner_ms, 0u);
    EXPECT_TRUE(screen_is_next());
}

}  // namespace
}  // namespace r72::test
