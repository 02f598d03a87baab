/*
 * Hands decoded pictures to the blitters, each aimed at whichever page is currently selected. The
 * rectangle a blitter reports back becomes a repaint request unless it is empty. Without a current
 * page, every function here does nothing.
 */
#include "graphics/picture_page_draw.h"

#include "graphics/picture_blit.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"

namespace r72 {

namespace {

PixelTarget target_of(const VideoBuffer& buffer)
{
    return {buffer.pixels, buffer.width, buffer.height, buffer.pitch, buffer.is8bit};
}

void repaint_drawn(const VideoBuffer& buffer, const PictureRect& drawn)
{
    if (drawn.empty())
        return;
    Rect rect{drawn.x, drawn.y, drawn.w, drawn.h};
    repaint_request(&buffer, &rect);
}

}  // namespace

void ed8_draw_image(const PictureImage& image, int32_t x, int32_t y, int32_t anti_page, int32_t anti_x,
                    int32_t anti_y)
{
    VideoBuffer* target = page_current();
    // A 24-bit image is ignored here.
    if (!target || image.depth != 8)
        return;
    repaint_drawn(*target, ed8_blit(image, target_of(*target), x, y));
    // The anti page is cleared only for an image with a transparency index, and only when that
    // page exists and is 8-bit.
    if (image.transparent_index >= 0 && anti_page != -1) {
        if (VideoBuffer* anti = page_find(anti_page); anti && anti->is8bit)
            ed8_blit_anti(image, target_of(*anti), anti_x, anti_y);
    }
    // Set after the blit, the whole palette replaces the target's.
    if (target->is8bit)
        palette_set(*target, 0, 256, reinterpret_cast<const PaletteEntry*>(image.palette.data()), false);
}

void edt_draw_image(const PictureImage& image, int32_t x, int32_t y, const std::array<uint8_t, 3>* key)
{
    if (VideoBuffer* target = page_current())
        repaint_drawn(*target, edt_blit(image, target_of(*target), x, y, key));
}

void jpeg_draw_lines(JpegDecoder& decoder, int32_t x, int32_t y)
{
    if (VideoBuffer* target = page_current())
        repaint_drawn(*target, jpeg_blit(decoder, target_of(*target), x, y));
}

}  // namespace r72
