// Turning a PNG into an 8-bit picture for ED8: a paletted file keeps its
// palette and indices; a true-colour one is quantised to 256 colours with
// libimagequant. Pixels with alpha below 128 (and, when a key colour is
// given, pixels of that colour) become the transparency index.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "graphics/picture_image.h"
#include "graphics/picture_png.h"

namespace r72 {

bool picture_from_png_8bit(const PngPicture& png, std::optional<std::array<uint8_t, 3>> key_rgb,
                           PictureImage& image, std::string& error);

// A 24-bit picture from any PNG (alpha dropped).
PictureImage picture_from_png_24bit(const PngPicture& png);

// The multiply companion of a picture from its alpha: one weight byte per
// pixel, 255 - alpha (0 shows the picture, 255 the page below), with a
// grey palette so that the companion can be looked at.
PictureImage picture_companion_from_alpha(const PngPicture& png);

}  // namespace r72
