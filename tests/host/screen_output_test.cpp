/*
 * Checks the screen output layer, which collects changed rectangles into a dirty rectangle, merges
 * or hands them over by wasted area, and paints them through the host window with scrolling, fill
 * modes and palette expansion. It also checks a few host helpers: full screen, message box hooks,
 * the cursor stack and window centring. Each ScreenOutput test installs a headless platform whose
 * window is a RecordingWindow, opens it at W × H, and restarts the output with current_source as
 * its source callback. Tests then change the global source fields, invalidate, update, and read
 * the recorded areas and the last presented frame.
 */
#include "host/screen_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/boxes.h"
#include "host/cursor.h"
#include "host/engine_exit.h"
#include "host/headless/headless_platform.h"
#include "host/window_placement.h"

using namespace r72;

namespace {

// The window is small so that every pixel can be checked. A width of 8 makes a scroll of 11 land
// on column 3.
constexpr int W = 8;
constexpr int H = 4;

// A window that keeps the picture and every area it was asked to show.
class RecordingWindow : public HeadlessWindow {
public:
    RecordingWindow() : HeadlessWindow("") {}
    // Records the area before forwarding it, so last_frame still holds the picture. The number of
    // recorded areas tells how many paints reached the window.
    void present(const FrameView& frame, const PixelRect& area) override
    {
        areas.push_back(area);
        HeadlessWindow::present(frame, area);
    }
    void set_cursor_visible(bool visible) override { cursor_visible = visible; }
    std::vector<PixelRect> areas;
    bool cursor_visible = true;
};

// A display buffer whose pixel (x, y) holds blue = x, green = y, red = 7.
struct TestPicture {
    // Rows start at multiples of frame_stride(W) and each pixel takes 3 bytes in blue, green, red
    // order. For example, pixel (5, 2) holds 5, 2, 7.
    TestPicture() : pixels(frame_stride(W) * H)
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint8_t* p = &pixels[y * frame_stride(W) + x * 3];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 7;
            }
    }
    std::vector<uint8_t> pixels;
};

// These are globals because the output reads its source through a plain function with no context.
// Tests change source between calls and the next call sees the change.
TestPicture picture;
ScreenSource source;

// Returns by value, so each call by the output sees the current fields.
ScreenSource current_source() { return source; }

struct ScreenOutput : ::testing::Test {
    void SetUp() override
    {
        end_handlers_clear();
        std::string error;
        Options options;
        options.headless = true;
        auto platform = headless_platform_create(options, error);
        auto recording = std::make_unique<RecordingWindow>();
        // Keeps a raw pointer before the platform takes ownership. It stays usable until TearDown
        // installs no platform.
        window = recording.get();
        platform->window = std::move(recording);
        host_install(std::move(platform));
        window->open(W, H, "test");
        source = {picture.pixels.data(), W, H, frame_stride(W)};
        // Ends any output left from an earlier test first, because a second init without an end
        // returns -1 and the assertion below would fail.
        screen_output_end();
        ASSERT_EQ(screen_output_init(W, H), 0);
        screen_set_source(current_source);
    }
    void TearDown() override
    {
        screen_output_end();
        // Dropping the platform also destroys the window that the fixture points to.
        host_install(nullptr);
    }

    // Blue and green of window pixel (x, y): the buffer column and row it
    // shows.
    std::pair<int, int> shown(int x, int y)
    {
        // Reads the frame last handed to the window, which is window-sized. With no scroll,
        // shown(5, 2) gives {5, 2}.
        const FrameView f = window->last_frame();
        const uint8_t* p = f.pixels + y * f.stride + x * 3;
        return {p[0], p[1]};
    }
    const uint8_t* shown_pixel(int x, int y)
    {
        const FrameView f = window->last_frame();
        return f.pixels + y * f.stride + x * 3;
    }

    RecordingWindow* window = nullptr;
};

// Right and bottom are exclusive: (0, 0, 2, 2) covers 4 pixels.
void invalidate(int left, int top, int right, int bottom)
{
    const ScreenRect r{left, top, right, bottom};
    screen_invalidate(&r);
}

bool same(const ScreenRect& a, const ScreenRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The empty dirty rectangle is stored inverted as {W, H, -1, -1}, so the first union by min and
// max replaces it entirely.
TEST_F(ScreenOutput, InitialisesOnceWithAnEmptyDirtyRectangle)
{
    EXPECT_EQ(screen_output_init(W, H), -1);
    EXPECT_TRUE(same(screen_dirty_rect(), {W, H, -1, -1}));
    EXPECT_EQ(screen_merge_threshold(), 2000);
}

// The union of the two 2 × 2 squares is 4 × 2 = 8 pixels with no waste, so they merge.
TEST_F(ScreenOutput, AdjacentRectanglesMergeIntoOne)
{
    invalidate(0, 0, 2, 2);
    invalidate(2, 0, 4, 2);
    EXPECT_TRUE(same(screen_dirty_rect(), {0, 0, 4, 2}));
    EXPECT_EQ(screen_dirty_area(), 8);
}

// Restarts at 640 × 480 to make room. Merging the two columns would cover 161 × 480 pixels for
// only 960 changed ones, and with a threshold of 0 that waste hands the first column over.
TEST_F(ScreenOutput, DistantColumnsWithThresholdZeroAreHandedOverSeparately)
{
    screen_output_end();
    screen_output_init(640, 480);
    screen_set_merge_threshold(0);
    invalidate(1, 0, 2, 480);
    invalidate(161, 0, 162, 480);
    // The first column went to the window; only the second is pending.
    EXPECT_TRUE(same(screen_dirty_rect(), {161, 0, 162, 480}));
    EXPECT_EQ(screen_dirty_area(), 480);
}

// A null rectangle stands for the whole screen and replaces what was pending.
TEST_F(ScreenOutput, WholeScreenReplacesAnyPendingRectangle)
{
    invalidate(1, 1, 2, 2);
    screen_invalidate(nullptr);
    EXPECT_TRUE(same(screen_dirty_rect(), {0, 0, W, H}));
    EXPECT_EQ(screen_dirty_area(), W * H);
}

// Zero width (3, 3, 3, 5) and an inverted rectangle (3, 3, 1, 1) leave the dirty rectangle empty,
// with bottom still -1.
TEST_F(ScreenOutput, EmptyRectanglesAreIgnored)
{
    invalidate(3, 3, 3, 5);
    invalidate(3, 3, 1, 1);
    EXPECT_EQ(screen_dirty_rect().bottom, -1);
}

// Handing over the first rectangle does not present anything by itself. Only screen_update
// presents, once, an area spanning every change: (0, 0) through (7, 4) gives x 0, y 0, w 7, h 4.
TEST_F(ScreenOutput, ManyChangesArePaintedOnceAsOneArea)
{
    screen_set_merge_threshold(0);
    invalidate(0, 0, 1, 1);
    invalidate(6, 3, 7, 4);  // flushes the first: too much waste to merge
    invalidate(3, 1, 4, 2);
    EXPECT_TRUE(window->areas.empty());
    screen_update();
    ASSERT_EQ(window->areas.size(), 1u);
    const PixelRect a = window->areas[0];
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.w, 7);
    EXPECT_EQ(a.h, 4);
    EXPECT_EQ(screen_dirty_rect().bottom, -1);
    screen_paint();  // nothing left to paint
    EXPECT_EQ(window->areas.size(), 1u);
}

TEST_F(ScreenOutput, ShowsTheDisplayBufferOneToOne)
{
    // Without scroll, window pixel (5, 2) shows buffer pixel (5, 2) with its red of 7.
    screen_invalidate(nullptr);
    screen_update();
    EXPECT_EQ(shown(5, 2), std::make_pair(5, 2));
    EXPECT_EQ(shown_pixel(5, 2)[2], 7);
}

TEST_F(ScreenOutput, NegativeScrollShowsTheBufferShiftedWithTheLastColumnWrapped)
{
    // A window column x shows buffer column (x - 1) mod W, so window column 0 shows column 7.
    source.scroll_x = -1;
    screen_invalidate(nullptr);
    screen_update();
    EXPECT_EQ(shown(0, 0), std::make_pair(W - 1, 0));
    EXPECT_EQ(shown(1, 0), std::make_pair(0, 0));
    EXPECT_EQ(shown(W - 1, 3), std::make_pair(W - 2, 3));
}

TEST_F(ScreenOutput, WrapModeShowsPixelsAtTheirScrolledPlaces)
{
    // For example, window (6, 0) shows buffer ((6 + 3) % 8, (0 + 3) % 4) = (1, 3).
    source.scroll_x = 11;  // 3 modulo the width
    source.scroll_y = -1;
    screen_invalidate(nullptr);
    screen_update();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            EXPECT_EQ(shown(x, y), std::make_pair((x + 3) % W, (y + H - 1) % H)) << x << "," << y;
}

TEST_F(ScreenOutput, WrapModeRepaintsAChangedAreaWhereItAppears)
{
    source.scroll_x = 3;
    // Buffer column 0 appears where (x + 3) % 8 == 0, that is, window column 5. The painted area
    // must cover that column, not buffer column 0.
    invalidate(0, 0, 1, 1);  // buffer (0, 0) shows at window (5, 0)
    screen_update();
    ASSERT_EQ(window->areas.size(), 1u);
    const PixelRect a = window->areas[0];
    EXPECT_LE(a.x, 5);
    EXPECT_GE(a.x + a.w, 6);
    EXPECT_EQ(shown(5, 0), std::make_pair(0, 0));
}

TEST_F(ScreenOutput, FillModesPaintWhiteOrBlackOverTheBuffer)
{
    struct Case {
        int fill_mode;
        bool has_buffer;
        uint8_t expected;
    };
    // The source changes persist across iterations because setup runs once per test. Black and
    // white fills override a present buffer, and show mode without a buffer gives white.
    for (const Case c : {Case{screen_fill_black, true, 0}, Case{screen_fill_white, true, 0xFF},
                         Case{screen_fill_show, false, 0xFF}}) {
        source.fill_mode = c.fill_mode;
        source.pixels = c.has_buffer ? picture.pixels.data() : nullptr;
        screen_invalidate(nullptr);
        screen_update();
        const uint8_t* p = shown_pixel(3, 2);
        EXPECT_EQ(p[0], c.expected) << c.fill_mode;
        EXPECT_EQ(p[2], c.expected) << c.fill_mode;
    }
}

TEST_F(ScreenOutput, EightBitBuffersAreShownThroughTheirPalette)
{
    // The source is 4 pixels wide with a pitch of 4. Every index is 2, and the palette has 4 bytes
    // per entry, so entry 2 starts at byte 8.
    std::vector<uint8_t> indices(4 * H, 2);  // pitch 4 for a 4-pixel row
    std::vector<uint8_t> palette(1024, 0);
    palette[2 * 4 + 0] = 10;  // blue
    palette[2 * 4 + 1] = 20;
    palette[2 * 4 + 2] = 30;
    // The fields are positional, in the same order as in the expander test at the end: pixels,
    // width, height, pitch, 8-bit flag, palette.
    source = {indices.data(), 4, H, 4, true, palette.data()};
    screen_invalidate(nullptr);
    screen_update();
    const uint8_t* p = shown_pixel(1, 1);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
    // Without scroll there is no wrapping, so window column 6 lies past the 4-wide buffer.
    EXPECT_EQ(shown_pixel(6, 1)[2], 0);  // beyond the narrow buffer: black
}

TEST_F(ScreenOutput, PaintMessageRepaintsTheWholeWindowAndIsNotHandled)
{
    // The paint message returns false and presents one W × H area.
    EXPECT_FALSE(screen_window_message({wm::paint, 0, 0}));
    ASSERT_EQ(window->areas.size(), 1u);
    EXPECT_EQ(window->areas[0].w, W);
    EXPECT_EQ(window->areas[0].h, H);
}

TEST_F(ScreenOutput, CalibrationOnAVirtualClockMergesEverything)
{
    // Under the headless virtual clock, calibration sets the largest threshold, so every rectangle
    // merges.
    screen_calibrate();
    EXPECT_EQ(screen_merge_threshold(), 9'999'999);
}

TEST_F(ScreenOutput, FullScreenGoesThroughTheWindowAndEndsWithTheEngine)
{
    // Ending the engine through engine_exit throws EngineExit. The catch lets the test check that
    // the window has left full screen by then.
    EXPECT_EQ(fullscreen_enter(), 1);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_TRUE(fullscreen_active());
    try {
        engine_exit(0);
    } catch (const EngineExit&) {
    }
    EXPECT_FALSE(window->fullscreen());
}

TEST_F(ScreenOutput, ConfirmBoxIsOkOnlyForOkAndHooksRunAroundEveryBox)
{
    // It is static so the capture-less lambdas can reach it.
    static std::vector<std::string> calls;
    calls.clear();
    msgbox_set_before_hook([] { calls.push_back("before"); });
    msgbox_set_after_hook([] { calls.push_back("after"); });
    // The headless platform answers OK by default, so confirm_box gives 1. Both boxes run both
    // hooks.
    EXPECT_EQ(confirm_box("sure?"), 1);
    info_box("note");
    msgbox_set_before_hook(nullptr);
    msgbox_set_after_hook(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "after", "before", "after"}));

    Options options;
    options.answer = BoxAnswer::cancel;
    std::string error;
    // Replaces the platform with one that answers Cancel, and confirm_box then gives 0.
    host_install(headless_platform_create(options, error));
    EXPECT_EQ(confirm_box("sure?"), 0);
}

// Hiding does not count: two hides followed by one show bring back the arrow, and a further show
// with nothing remembered changes nothing.
TEST(Cursor, HidingTwiceThenShowingOnceBringsBackTheFirstCursor)
{
    cursor_reset();
    cursor_set(Cursor::arrow);
    cursor_hide();
    cursor_hide();
    EXPECT_EQ(cursor_get(), Cursor::blank);
    cursor_show();
    EXPECT_EQ(cursor_get(), Cursor::arrow);
    cursor_show();  // nothing remembered: stays
    EXPECT_EQ(cursor_get(), Cursor::arrow);
}

TEST(CenterWindow, StaysOnTheDisplayNearItsEdges)
{
    // Centred over a reference that hangs off the right edge.
    EXPECT_EQ(center_window({0, 0, 200, 100}, {1800, 500, 300, 200}, 1920, 1080).x, 1720);
    // The arguments are the window {x, y, w, h}, the reference, and the display size. The
    // reference centre (1950, 600) puts a 200 × 100 window at (1850, 550), and x is then pulled
    // back to 1920 - 200 = 1720.
    EXPECT_EQ(center_window({0, 0, 200, 100}, {1800, 500, 300, 200}, 1920, 1080).y, 550);
    // The reference centre (-50, -25) would put the window at (-150, -75), which is clamped to (0,
    // 0).
    EXPECT_EQ(center_window({0, 0, 200, 100}, {-100, -50, 100, 50}, 1920, 1080).x, 0);
    EXPECT_EQ(center_window({0, 0, 200, 100}, {-100, -50, 100, 50}, 1920, 1080).y, 0);
    // The reference centre x is 100 + 400 / 2 = 300, so the window starts at 300 - 100 = 200.
    EXPECT_EQ(center_window({0, 0, 200, 100}, {100, 100, 400, 300}, 1920, 1080).x, 200);
}

TEST_F(ScreenOutput, RectanglesFarOutsideStillPaintWhatTheyCover)
{
    source.scroll_x = 5;
    // The extreme rectangle, even with wrapping scroll, comes out as one area clipped to W × H.
    invalidate(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    screen_update();
    ASSERT_EQ(window->areas.size(), 1u);
    EXPECT_EQ(window->areas[0].w, W);
    EXPECT_EQ(window->areas[0].h, H);
}

namespace {

// An expander as the graphics install one, row by row.
int expander_calls = 0;
// Converts count pixels in each of rows rows, using 4-byte palette entries, to 3-byte output
// pixels, and counts its calls.
void expand_rows_for_test(const uint8_t* palette, const uint8_t* in, int in_pitch, uint8_t* out, int out_pitch,
                          int count, int rows)
{
    ++expander_calls;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < count; ++x)
            std::memcpy(out + y * out_pitch + x * 3, palette + in[y * in_pitch + x] * 4, 3);
}

}  // namespace

// An 8-bit buffer shows pixel by pixel what its definition says, with and
// without the expander (which takes blocks split where the buffer wraps),
// over buffers as large as the window and smaller, scrolled and not.
TEST_F(ScreenOutput, EightBitBuffersShowTheSameThroughTheExpander)
{
    struct Case {
        int width, height, scroll_x, scroll_y;
    };
    // The cases cover a full-size buffer, a smaller unscrolled one, a full-size scrolled one, a
    // smaller one scrolled past its size, and a 3 × 1 buffer with a negative x and a y beyond its
    // height.
    const Case cases[] = {{W, H, 0, 0}, {5, 3, 0, 0}, {W, H, 3, -1}, {5, 3, 11, 2}, {3, 1, -4, 5}};
    std::vector<uint8_t> palette(1024);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<uint8_t>(i * 13 + 5);
    std::vector<uint8_t> indices(8 * H);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint8_t>(i * 37 + 1);
    // Gives a non-negative result for a negative v: modulo(-4, 3) = 2.
    auto modulo = [](int v, int m) { return (v % m + m) % m; };
    for (const Case& c : cases) {
        // Any scroll turns on wrapping. An unscrolled smaller buffer does not wrap and leaves
        // black beyond its edges.
        const bool wrap = c.scroll_x != 0 || c.scroll_y != 0;
        for (const PaletteRowsExpander expand : {PaletteRowsExpander{nullptr}, &expand_rows_for_test}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " scroll " << c.scroll_x << ","
                                            << c.scroll_y << (expand ? " expander" : " pixels"));
            // The pitch is 8 in every case because indices has 8 columns per row.
            source = {indices.data(), c.width, c.height, 8, true, palette.data(), expand};
            source.scroll_x = c.scroll_x;
            source.scroll_y = c.scroll_y;
            expander_calls = 0;
            screen_invalidate(nullptr);
            screen_update();
            EXPECT_EQ(expander_calls > 0, expand != nullptr);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // For example, with the 5 × 3 buffer scrolled (11, 2), window (0, 0) shows
                    // buffer ((0 + 11) mod 5, (0 + 2) mod 3) = (1, 2). With wrapping, bx and by
                    // are always inside.
                    const int bx = wrap ? modulo(x + c.scroll_x, c.width) : x;
                    const int by = wrap ? modulo(y + c.scroll_y, c.height) : y;
                    const bool inside = bx < c.width && by < c.height;
                    for (int channel = 0; channel < 3; ++channel)
                        EXPECT_EQ(shown_pixel(x, y)[channel],
                                  inside ? palette[indices[by * 8 + bx] * 4 + channel] : 0)
                            << x << "," << y;
                }
        }
    }
}
