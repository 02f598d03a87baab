// The glyph renderer: one current font, drawn from the glyph cache into
// the pixel memory of a page, and the engine's own anti-aliasing.
//
// Anti-aliased text goes through three work pages: page 2 holds the text
// drawn four times as large in black on white (four times, offset by half
// a pixel of the final size, which thickens the strokes), page 3 the
// coverage filtered down from it, page 4 a plane of the text colour whose
// anti data is page 3. The colour plane is then copied onto the target
// through that anti data. Shadow and text of one string share one
// rendering.
#include "text/text_draw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/copy_anti.h"
#include "graphics/draw_fill.h"
#include "graphics/graphics_links.h"
#include "graphics/palette.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"
#include "host/engine_exit.h"
#include "host/player_settings.h"
#include "text/glyph_cache.h"
#include "text/message_links.h"
#include "text/text_font.h"

namespace r72 {

namespace {

constexpr int32_t supersample_page = 2;
constexpr int32_t coverage_page = 3;
constexpr int32_t colour_plane_page = 4;

struct Renderer {
    SizedFace* face = nullptr;  // for the current font; null until the next draw
    // Anti-aliasing work pages and what they hold.
    int32_t work_line_height = 0;  // 0: no work pages
    bool have_last = false;
    std::string last_text;
    TextFont last_font;
    bool have_plane = false;
    int32_t plane_colour = 0;
    int32_t plane_width = 0;
    int64_t renders = 0;
    bool end_handler = false;
};

Renderer renderer;

SizedFace& current_face()
{
    if (!renderer.face) {
        const TextFont& font = text_font_current();
        int32_t index = font.index;
        if (index < 0 || index >= font_row_count)
            index = player_settings().font;
        const FontRow& row = font_row(index);
        renderer.face = &glyph_face({row.mincho, row.weight >= 700, font.height, font.width});
    }
    return *renderer.face;
}

// The text up to its first NUL.
std::string_view c_text(std::string_view text)
{
    const size_t end = text.find('\0');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

// One pixel value in the form the run filler writes it: the byte of an
// 8-bit page, or blue, green, red twice over (the stores of a 24-bit run
// write two pixels at a time, each store's spare bytes overwritten by the
// next one).
struct RunPixel {
    uint8_t bytes[3] = {};
    uint32_t one = 0;  // blue, green, red, spare
    uint64_t two = 0;  // two pixels, two spare bytes
};

RunPixel run_pixel(uint8_t blue, uint8_t green, uint8_t red)
{
    RunPixel pixel;
    pixel.bytes[0] = blue;
    pixel.bytes[1] = green;
    pixel.bytes[2] = red;
    pixel.one = uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16;
    pixel.two = uint64_t(pixel.one) | uint64_t(pixel.one) << 24;
    return pixel;
}

// Fills `length` pixels from `out` with one pixel value; never writes
// past the run's last pixel.
template <bool is8bit>
inline void fill_run(uint8_t* out, int32_t length, const RunPixel& pixel)
{
    if constexpr (is8bit) {
        std::memset(out, pixel.bytes[0], size_t(length));
    } else {
        for (; length >= 3; length -= 2, out += 6)
            std::memcpy(out, &pixel.two, 8);
        for (; length >= 2; --length, out += 3)
            std::memcpy(out, &pixel.one, 4);
        if (length == 1) {
            out[0] = pixel.bytes[0];
            out[1] = pixel.bytes[1];
            out[2] = pixel.bytes[2];
        }
    }
}

// Writes the runs of one glyph at (x, y) of `buffer`, each clipped.
template <bool is8bit>
void blit_glyph_clipped(VideoBuffer& buffer, const Glyph& glyph, int32_t x, int32_t y, const RunPixel& pixel)
{
    constexpr int bytes = is8bit ? 1 : 3;
    for (const GlyphRun& run : glyph.runs) {
        const int32_t row = y + run.y;
        if (row < 0 || row >= buffer.height)
            continue;
        const int32_t from = std::max(x + run.x, 0);
        const int32_t to = std::min(x + run.x + run.length, buffer.width);
        if (from < to)
            fill_run<is8bit>(buffer.row(row) + from * bytes, to - from, pixel);
    }
}

// Writes the runs of one glyph at (x, y) of `buffer`; only a glyph that
// reaches over the page's edge has its runs clipped.
template <bool is8bit>
void blit_glyph(VideoBuffer& buffer, const Glyph& glyph, int32_t x, int32_t y, const RunPixel& pixel)
{
    constexpr int bytes = is8bit ? 1 : 3;
    if (x + glyph.left < 0 || x + glyph.right > buffer.width || y + glyph.top < 0 || y + glyph.bottom > buffer.height) {
        blit_glyph_clipped<is8bit>(buffer, glyph, x, y, pixel);
        return;
    }
    uint8_t* origin = buffer.pixels + ptrdiff_t(y) * buffer.pitch + ptrdiff_t(x) * bytes;
    for (const GlyphRun& run : glyph.runs)
        fill_run<is8bit>(origin + ptrdiff_t(run.y) * buffer.pitch + run.x * bytes, run.length, pixel);
}

// Draws the string with the current font at (x, y) of `buffer`, each byte
// one advance.
template <bool is8bit>
void draw_string(VideoBuffer& buffer, std::string_view text, int32_t x, int32_t y, const RunPixel& pixel)
{
    SizedFace& face = current_face();
    const int32_t advance = text_font_current().advance;
    for (size_t at = 0; at < text.size();) {
        const size_t length = sjis_char_length(text, at);
        const uint16_t code = length == 2 ? uint16_t(uint8_t(text[at]) << 8 | uint8_t(text[at + 1])) : uint8_t(text[at]);
        blit_glyph<is8bit>(buffer, glyph_get(face, code), x, y, pixel);
        x += int32_t(length) * advance;
        at += length;
    }
}

void draw_string_in(VideoBuffer& buffer, std::string_view text, int32_t x, int32_t y, int32_t colour)
{
    if (buffer.is8bit) {
        if (buffer.palette_dirty)
            buffer.palette_dirty = false;
        const uint8_t index = uint8_t(nearest_palette_index(*buffer.palette, colour));
        draw_string<true>(buffer, text, x, y, run_pixel(index, index, index));
    } else {
        draw_string<false>(buffer, text, x, y, run_pixel(colour_blue(colour), colour_green(colour), colour_red(colour)));
    }
}

// text_draw with the line height `line_height` giving the shadow offsets
// and the covered rectangle.
Rect draw_on_target(std::string_view text, int32_t x, int32_t y, int32_t line_height, int32_t colour, int32_t shadow,
                    int32_t background)
{
    text = c_text(text);
    const int32_t n = int32_t(text.size());
    const int32_t advance = text_font_current().advance;
    const int32_t shadow_x = line_height / 9, shadow_y = line_height / 14;
    Rect covered{x, y, n * advance + 2, line_height};
    VideoBuffer* target = page_current();
    if (!target)
        return covered;
    update_lock();
    if (background != -1)
        page_fill(covered.x, covered.y, covered.w, covered.h, background);
    if (shadow != -1) {
        draw_string_in(*target, text, x + shadow_x, y + shadow_y, shadow);
        covered.w = n * advance + shadow_x + 2;
        covered.h = line_height + shadow_y;
    }
    draw_string_in(*target, text, x, y, colour);
    update_unlock();
    repaint_request(target, &covered);
    return covered;
}

int32_t screen_width()
{
    const VideoBuffer* screen = page_find(0);
    return screen && screen->width > 0 ? screen->width : 640;
}

void grey_palette(int32_t page)
{
    if (VideoBuffer* buffer = page_find(page)) {
        Palette grey;
        for (int i = 0; i < 256; ++i)
            grey[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        palette_set(*buffer, 0, 256, grey.data(), false);
    }
}

// Pages 2, 3 and 4 for text lines of `line_height`.
void make_work_pages(int32_t line_height)
{
    const int32_t width = screen_width();
    CreateVIDPAGE(supersample_page, width * 4, line_height * 4, false);
    CreateVIDPAGE(coverage_page, width, line_height, false);
    CreateVIDPAGE(colour_plane_page, width, line_height, true);
    grey_palette(supersample_page);
    grey_palette(coverage_page);
    if (VIDPAGE* plane = vidpage_find(colour_plane_page)) {
        plane->anti_page = coverage_page;
        plane->recompute_effects();
    }
    renderer.work_line_height = line_height;
    renderer.have_last = false;
    renderer.have_plane = false;
}

bool work_pages_ready(int32_t line_height)
{
    return renderer.work_line_height == line_height && page_find(supersample_page) && page_find(coverage_page) &&
           page_find(colour_plane_page);
}

// Page 3 from page 2: each pixel the weighted sum of its 4 x 4 block, the
// four inner pixels counting twice, divided by 20. 255 where the text
// leaves the background, 0 where it covers it fully.
void filter_coverage(const VideoBuffer& large, VideoBuffer& coverage)
{
    for (int32_t i = 0; i < coverage.height; ++i) {
        const uint8_t* rows[4];
        for (int k = 0; k < 4; ++k)
            rows[k] = large.row(4 * i + k);
        uint8_t* out = coverage.row(i);
        for (int32_t j = 0, c = 0; j < coverage.width; ++j, c += 4) {
            const int outer = rows[0][c] + rows[0][c + 1] + rows[0][c + 2] + rows[0][c + 3] + rows[1][c] +
                              rows[1][c + 3] + rows[2][c] + rows[2][c + 3] + rows[3][c] + rows[3][c + 1] +
                              rows[3][c + 2] + rows[3][c + 3];
            const int inner = rows[1][c + 1] + rows[1][c + 2] + rows[2][c + 1] + rows[2][c + 2];
            out[j] = uint8_t((outer + 2 * inner) / 20);
        }
    }
}

void render_coverage(std::string_view text)
{
    VideoBuffer* large = page_find(supersample_page);
    VideoBuffer* coverage = page_find(coverage_page);
    if (!large || !coverage)
        return;
    ++renderer.renders;
    std::memset(large->pixels, 255, size_t(large->pitch) * size_t(large->height));
    const RunPixel black = run_pixel(0, 0, 0);
    for (auto [dx, dy] : {std::pair{0, 0}, {2, 2}, {0, 2}, {2, 0}})
        draw_string<true>(*large, text, dx, dy, black);
    filter_coverage(*large, *coverage);
}

void fill_colour_plane(int32_t colour, int32_t width, int32_t line_height)
{
    VideoBuffer* plane = page_find(colour_plane_page);
    if (!plane)
        return;
    const int32_t columns = std::clamp(width, 0, plane->width);
    for (int32_t row = 0; row < std::min(line_height, plane->height); ++row) {
        uint8_t* p = plane->row(row);
        for (int32_t column = 0; column < columns; ++column, p += 3) {
            p[0] = colour_blue(colour);
            p[1] = colour_green(colour);
            p[2] = colour_red(colour);
        }
    }
    renderer.have_plane = true;
    renderer.plane_colour = colour;
    renderer.plane_width = width;
}

void antialiased_piece(int32_t page, std::string_view text, int32_t colour, int32_t x, int32_t y, int32_t width,
                       int32_t line_height)
{
    // A line taller than the screen has no use; its work pages could not
    // be had.
    const VideoBuffer* screen = page_find(0);
    if (line_height <= 0 || width <= 0 || line_height > (screen ? screen->height : 480))
        return;
    if (!work_pages_ready(line_height))
        make_work_pages(line_height);
    const TextFont& font = text_font_current();
    if (!renderer.have_last || renderer.last_text != text || !(renderer.last_font == font)) {
        renderer.have_last = true;
        renderer.last_text.assign(text.substr(0, 255));
        renderer.last_font = font;
        render_coverage(text);
    }
    if (!renderer.have_plane || renderer.plane_colour != colour || renderer.plane_width < width)
        fill_colour_plane(colour, width, line_height);
    page_copy_anti(colour_plane_page, Rect{0, 0, width, line_height}, page, x, y, coverage_page, 0);
}

}  // namespace

void text_face_discard() { renderer.face = nullptr; }

void text_init()
{
    text_face_discard();
    renderer.work_line_height = 0;
    renderer.have_last = false;
    renderer.have_plane = false;
    graphics_links().buffer_deleting = [](int32_t number) {
        if (number >= supersample_page && number <= colour_plane_page)
            renderer.work_line_height = 0;
    };
    if (!renderer.end_handler) {
        renderer.end_handler = true;
        AddSystemEnd(text_shutdown);
    }
}

void text_shutdown()
{
    text_face_discard();
    glyph_cache_clear();
}

Rect text_draw(std::string_view text, int32_t x, int32_t y, int32_t colour, int32_t shadow, int32_t background)
{
    return draw_on_target(text, x, y, text_font_current().line_height, colour, shadow, background);
}

void text_draw_page(int32_t page, std::string_view text, int32_t x, int32_t y, int32_t width, int32_t line_height,
                    int32_t colour, int32_t shadow, int32_t background)
{
    text = c_text(text);
    if (player_settings().use_antialias) {
        const VideoBuffer* buffer = page_find(page);
        if (!buffer || buffer->is8bit)
            return;
        if (shadow != -1)
            antialiased_piece(page, text, shadow, x + line_height / 9, y + line_height / 14, width, line_height);
        antialiased_piece(page, text, colour, x, y, width, line_height);
    } else {
        const int32_t previous = page_current_number();
        if (page_select(page) != 0)
            return;
        draw_on_target(text, x, y, line_height, colour, shadow, background);
        if (previous != page && page_find(previous))
            page_select(previous);
    }
    message_audio_links().voice_start_pending();
}

int64_t text_antialias_renders() { return renderer.renders; }

}  // namespace r72
