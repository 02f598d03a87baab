/*
 * Moves pictures between in-memory PNG files and the page layout through libpng's simplified API.
 * A shared begin step reads the header and enforces the size limit. png_read then keeps RGBA (plus
 * indices and palette for paletted files), png_decode_bgr writes straight into a PictureImage, and
 * png_write encodes a PictureImage in two passes, first sizing and then writing.
 */
#include "graphics/picture_png.h"

#include <cstring>

#include <png.h>

namespace r72 {

namespace {

bool begin(std::span<const uint8_t> file, png_image& image, std::string& error)
{
    // The simplified API expects a zeroed control structure carrying its version before any call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        error = image.message;
        return false;
    }
    // Checked in 64 bits: 20000 x 20000 is 400,000,000, above the 268,435,456 of
    // picture_max_pixels. The image is freed here because no finish call follows to free it.
    if (int64_t{image.width} * image.height > picture_max_pixels) {
        png_image_free(&image);
        error = "picture too large";
        return false;
    }
    return true;
}

}  // namespace

bool png_read(std::span<const uint8_t> file, PngPicture& out, std::string& error)
{
    png_image image;
    if (!begin(file, image, error))
        return false;
    out = PngPicture{};
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    out.paletted = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    const size_t pixels = size_t(out.width) * out.height;

    if (out.paletted) {
        // Asking for a colormap format gives one index byte per pixel, with the colours in
        // colormap. A row stride of 0 means rows packed at the image width.
        image.format = PNG_FORMAT_RGBA_COLORMAP;
        std::vector<uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
        out.indices.resize(pixels);
        if (!png_image_finish_read(&image, nullptr, out.indices.data(), 0, colormap.data())) {
            error = image.message;
            return false;
        }
        out.palette.resize(image.colormap_entries);
        for (size_t i = 0; i < out.palette.size(); ++i)
            std::memcpy(out.palette[i].data(), &colormap[i * 4], 4);
        // The RGBA view is rebuilt from indices and palette, so rgba is filled for every file,
        // paletted or not.
        out.rgba.resize(pixels * 4);
        for (size_t i = 0; i < pixels; ++i)
            std::memcpy(&out.rgba[i * 4], out.palette[out.indices[i]].data(), 4);
        return true;
    }
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(pixels * 4);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        error = image.message;
        return false;
    }
    return true;
}

bool png_decode_bgr(std::span<const uint8_t> file, PictureImage& out, std::string& error)
{
    png_image image;
    if (!begin(file, image, error))
        return false;
    out.reset(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), 24);
    image.format = PNG_FORMAT_BGR;
    // Rows are written at out.pitch, so the pad bytes keep the zeros from reset.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), out.pitch, nullptr)) {
        error = image.message;
        return false;
    }
    return true;
}

bool png_write(const PictureImage& picture, std::vector<uint8_t>& out, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);

    std::vector<uint8_t> colormap;
    if (picture.depth == 8) {
        image.format = PNG_FORMAT_RGBA_COLORMAP;
        image.colormap_entries = 256;
        colormap.resize(256 * 4);
        for (int i = 0; i < 256; ++i) {
            // The image palette is blue, green, red, while the PNG colormap wants red, green,
            // blue, so bytes 0 and 2 swap.
            colormap[i * 4 + 0] = picture.palette[i * 4 + 2];
            colormap[i * 4 + 1] = picture.palette[i * 4 + 1];
            colormap[i * 4 + 2] = picture.palette[i * 4 + 0];
            colormap[i * 4 + 3] = i == picture.transparent_index ? 0 : 255;
        }
    } else {
        image.format = PNG_FORMAT_BGR;
    }
    png_alloc_size_t size = 0;
    // The first pass only measures the encoded size. out is sized to it, and since the second pass
    // may report fewer bytes, out is resized again afterwards.
    if (!png_image_write_get_memory_size(image, size, 0, picture.pixels.data(), picture.pitch,
                                         colormap.empty() ? nullptr : colormap.data())) {
        error = image.message;
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.pixels.data(), picture.pitch,
                                   colormap.empty() ? nullptr : colormap.data())) {
        error = image.message;
        return false;
    }
    out.resize(size);
    return true;
}

}  // namespace r72
