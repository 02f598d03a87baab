/*
 * Converts a decoded PngPicture into PictureImage form. The 8-bit path either copies a paletted
 * file's entries and indices or hands a true-colour file's pixels to libimagequant, taking back a
 * palette and a remapped index per pixel. In both cases is_transparent decides which pixels become
 * the transparency index. The 24-bit and companion paths are plain per-pixel conversions of the
 * RGBA buffer.
 */
#include "graphics/picture_quantise.h"

#include <cstring>
#include <memory>
#include <vector>

#include <libimagequant.h>

namespace r72 {

namespace {

bool is_transparent(const uint8_t* rgba, const std::optional<std::array<uint8_t, 3>>& key_rgb)
{
    // With key (255, 0, 255), a pixel 255, 0, 255, 255 is transparent, and so is any pixel with
    // alpha 100, whatever its colour.
    if (rgba[3] < 128)
        return true;
    return key_rgb && rgba[0] == (*key_rgb)[0] && rgba[1] == (*key_rgb)[1] && rgba[2] == (*key_rgb)[2];
}

void set_entry(PictureImage& image, int index, uint8_t red, uint8_t green, uint8_t blue)
{
    // Arguments arrive as red, green, blue; the palette stores blue, green, red, 0.
    image.palette[index * 4 + 0] = blue;
    image.palette[index * 4 + 1] = green;
    image.palette[index * 4 + 2] = red;
    image.palette[index * 4 + 3] = 0;
}

// Keeps a paletted file's palette; every transparent entry maps to the first.
void from_palette(const PngPicture& png, const std::optional<std::array<uint8_t, 3>>& key_rgb, PictureImage& image)
{
    image.palette_count = static_cast<int>(png.palette.size());
    for (size_t i = 0; i < png.palette.size(); ++i) {
        const auto& entry = png.palette[i];
        set_entry(image, int(i), entry[0], entry[1], entry[2]);
        // Only the first transparent entry is recorded, so transparent_index stays -1 when no
        // entry is hidden.
        if (image.transparent_index < 0 && is_transparent(entry.data(), key_rgb))
            image.transparent_index = int(i);
    }
    for (int32_t y = 0; y < png.height; ++y) {
        uint8_t* row = image.row(y);
        for (int32_t x = 0; x < png.width; ++x) {
            uint8_t index = png.indices[size_t(y) * png.width + x];
            // A hidden pixel's own entry is hidden, so the loop above has already set
            // transparent_index before it is used here.
            bool hidden = is_transparent(png.palette[index].data(), key_rgb);
            row[x] = hidden ? static_cast<uint8_t>(image.transparent_index) : index;
        }
    }
}

// One deleter type serves all three libimagequant handles, with the right destroy call chosen by
// overload.
struct LiqDelete {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

bool quantise(const PngPicture& png, const std::optional<std::array<uint8_t, 3>>& key_rgb, PictureImage& image,
              std::string& error)
{
    // Transparency is all or nothing in ED8: decide it before quantising.
    std::vector<uint8_t> rgba = png.rgba;
    bool any_transparent = false;
    // Alpha becomes only 0 or 255: hidden pixels turn into fully clear black and the rest become
    // fully opaque, so the quantiser sees only two alpha values.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (is_transparent(&rgba[i], key_rgb)) {
            std::memset(&rgba[i], 0, 4);
            any_transparent = true;
        } else {
            rgba[i + 3] = 255;
        }
    }
    // rgba is declared before the handles, so it outlives source, which reads its pixels. result
    // is wrapped only after a successful quantise.
    std::unique_ptr<liq_attr, LiqDelete> attr(liq_attr_create());
    std::unique_ptr<liq_image, LiqDelete> source(
        liq_image_create_rgba(attr.get(), rgba.data(), png.width, png.height, 0));
    liq_result* raw_result = nullptr;
    if (!source || liq_image_quantize(source.get(), attr.get(), &raw_result) != LIQ_OK) {
        error = "the picture could not be quantised";
        return false;
    }
    std::unique_ptr<liq_result, LiqDelete> result(raw_result);
    std::vector<uint8_t> indices(size_t(png.width) * png.height);
    if (liq_write_remapped_image(result.get(), source.get(), indices.data(), indices.size()) != LIQ_OK) {
        error = "the picture could not be quantised";
        return false;
    }
    const liq_palette* palette = liq_get_palette(result.get());
    image.palette_count = static_cast<int>(palette->count);
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        set_entry(image, int(i), c.r, c.g, c.b);
        // The first entry with alpha below 128 becomes the transparency index, and it is looked
        // for only when some pixel was hidden.
        if (any_transparent && image.transparent_index < 0 && c.a < 128)
            image.transparent_index = int(i);
    }
    for (int32_t y = 0; y < png.height; ++y) {
        uint8_t* row = image.row(y);
        for (int32_t x = 0; x < png.width; ++x) {
            size_t at = size_t(y) * png.width + x;
            // Pixels zeroed above are forced to that index instead of taking the remapped one.
            // When no such entry exists, the remapped index stays.
            row[x] = rgba[at * 4 + 3] == 0 && image.transparent_index >= 0 ? uint8_t(image.transparent_index)
                                                                          : indices[at];
        }
    }
    return true;
}

}  // namespace

bool picture_from_png_8bit(const PngPicture& png, std::optional<std::array<uint8_t, 3>> key_rgb,
                           PictureImage& image, std::string& error)
{
    // The image is cleared first so that palette, palette_count and transparent_index start from
    // their defaults, not from the caller's old image.
    image = PictureImage{};
    image.reset(png.width, png.height, 8);
    if (png.paletted) {
        from_palette(png, key_rgb, image);
        return true;
    }
    return quantise(png, key_rgb, image, error);
}

PictureImage picture_from_png_24bit(const PngPicture& png)
{
    PictureImage image;
    image.reset(png.width, png.height, 24);
    for (int32_t y = 0; y < png.height; ++y) {
        uint8_t* row = image.row(y);
        const uint8_t* from = &png.rgba[size_t(y) * png.width * 4];
        for (int32_t x = 0; x < png.width; ++x) {
            // RGBA becomes blue, green, red; alpha is dropped, and the pad bytes stay 0 from
            // reset.
            row[x * 3 + 0] = from[x * 4 + 2];
            row[x * 3 + 1] = from[x * 4 + 1];
            row[x * 3 + 2] = from[x * 4 + 0];
        }
    }
    return image;
}

PictureImage picture_companion_from_alpha(const PngPicture& png)
{
    PictureImage image;
    image.reset(png.width, png.height, 8);
    for (int i = 0; i < 256; ++i)
        set_entry(image, i, uint8_t(i), uint8_t(i), uint8_t(i));
    for (int32_t y = 0; y < png.height; ++y) {
        uint8_t* row = image.row(y);
        for (int32_t x = 0; x < png.width; ++x)
            row[x] = static_cast<uint8_t>(255 - png.rgba[(size_t(y) * png.width + x) * 4 + 3]);
    }
    return image;
}

}  // namespace r72
