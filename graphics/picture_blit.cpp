/*
 * Clips a picture to a pixel target and copies its pixels row by row. Each blit first calls
 * picture_clip, then maps clipped target row `row` back to picture row r.y - y + row and column
 * r.x - x, so parts clipped off the left or top are skipped in the source. ED8 pictures write
 * indices or palette colours, EDT pictures write 3-byte pixels with an optional colour key, and
 * JPEG lines are pulled from a decoder in order.
 */
#include "graphics/picture_blit.h"

#include <cstring>
#include <vector>

#include "graphics/jpeg_decode.h"

namespace r72 {

PictureRect picture_clip(int32_t x, int32_t y, int32_t width, int32_t height, int32_t target_width,
                         int32_t target_height)
{
    // A negative origin shrinks the size by the part cut off: x = -5 with width 20 gives x 0 and w
    // 15.
    PictureRect r{x, y, width, height};
    if (r.x < 0) {
        r.w += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.h += r.y;
        r.y = 0;
    }
    // The right and bottom edges are cut next: with w 15 from x 0 on a target 10 wide, w becomes
    // 10.
    if (r.x + r.w > target_width)
        r.w = target_width - r.x;
    if (r.y + r.h > target_height)
        r.h = target_height - r.y;
    // Any empty result is returned as the all-zero rectangle, so callers see one form of "nothing
    // drawn".
    if (r.empty())
        return {};
    return r;
}

PictureRect ed8_blit(const PictureImage& image, const PixelTarget& target, int32_t x, int32_t y)
{
    PictureRect r = picture_clip(x, y, image.width, image.height, target.width, target.height);
    if (r.empty() || image.depth != 8)
        return {};
    const int transparent = image.transparent_index;
    for (int32_t row = 0; row < r.h; ++row) {
        const uint8_t* from = image.row(r.y - y + row) + (r.x - x);
        uint8_t* to = target.pixels + size_t(r.y + row) * target.pitch;
        if (target.is8bit) {
            to += r.x;
            // A negative transparency index means no pixel is left out, so the whole row is copied
            // at once.
            if (transparent < 0) {
                std::memcpy(to, from, r.w);
                continue;
            }
            for (int32_t i = 0; i < r.w; ++i)
                if (from[i] != transparent)
                    to[i] = from[i];
        } else {
            to += r.x * 3;
            for (int32_t i = 0; i < r.w; ++i, to += 3) {
                if (from[i] == transparent)
                    continue;
                // Palette entries are 4 bytes apart and only the first 3 are copied; index 2 reads
                // bytes 8 to 10.
                std::memcpy(to, &image.palette[from[i] * 4], 3);
            }
        }
    }
    return r;
}

void ed8_blit_anti(const PictureImage& image, const PixelTarget& anti, int32_t x, int32_t y)
{
    if (!anti.is8bit || image.depth != 8)
        return;
    PictureRect r = picture_clip(x, y, image.width, image.height, anti.width, anti.height);
    // An empty clip has h of 0 or less, so no row is touched.
    for (int32_t row = 0; row < r.h; ++row) {
        const uint8_t* from = image.row(r.y - y + row) + (r.x - x);
        uint8_t* to = anti.pixels + size_t(r.y + row) * anti.pitch + r.x;
        for (int32_t i = 0; i < r.w; ++i)
            if (from[i] != image.transparent_index)
                to[i] = 0;
    }
}

PictureRect edt_blit(const PictureImage& image, const PixelTarget& target, int32_t x, int32_t y,
                     const std::array<uint8_t, 3>* key)
{
    if (target.is8bit || image.depth != 24)
        return {};
    PictureRect r = picture_clip(x, y, image.width, image.height, target.width, target.height);
    for (int32_t row = 0; row < r.h; ++row) {
        const uint8_t* from = image.row(r.y - y + row) + (r.x - x) * 3;
        uint8_t* to = target.pixels + size_t(r.y + row) * target.pitch + r.x * 3;
        if (!key) {
            std::memcpy(to, from, size_t(r.w) * 3);
            continue;
        }
        for (int32_t i = 0; i < r.w; ++i, from += 3, to += 3)
            if (from[0] != (*key)[0] || from[1] != (*key)[1] || from[2] != (*key)[2])
                std::memcpy(to, from, 3);
    }
    return r;
}

PictureRect jpeg_blit(JpegDecoder& decoder, const PixelTarget& target, int32_t x, int32_t y)
{
    if (target.is8bit)
        return {};
    PictureRect r = picture_clip(x, y, decoder.width(), decoder.height(), target.width, target.height);
    if (r.empty())
        return {};
    // The buffer spans the decoder's full width because each read delivers a whole line; only the
    // clipped part is copied.
    std::vector<uint8_t> line(size_t(decoder.width()) * 3);
    // Lines above the target must still be decoded in order; a failure here returns r even though
    // nothing was drawn.
    for (int32_t k = 0; k < r.y - y; ++k)
        if (!decoder.skip_line())
            return r;
    // Reading stops after r.h lines, so lines below the target are never decoded.
    for (int32_t row = 0; row < r.h; ++row) {
        if (!decoder.read_line(line.data()))
            return r;
        std::memcpy(target.pixels + size_t(r.y + row) * target.pitch + r.x * 3, &line[size_t(r.x - x) * 3],
                    size_t(r.w) * 3);
    }
    return r;
}

}  // namespace r72
