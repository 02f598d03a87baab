// Decoded pictures kept by file. A game draws the same backgrounds, busts
// and frames again and again; each file is read and decoded once while it
// stays as it was: the same resolved path, member size, file size and
// modification time (its stamp). A changed file is read again.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "graphics/ed8_decode.h"
#include "graphics/edt_decode.h"
#include "graphics/picture_image.h"

namespace r72 {

// One file as the drawing code needs it. EDT: `header_error` from
// edt_read_header, and the image decoded only when that succeeded. ED8:
// `error` from ed8_decode, `header_error` from ed8_read_header.
struct DecodedPicture {
    PictureError header_error = PictureError::none;
    PictureError error = PictureError::none;
    EdtHeader edt;
    Ed8Header ed8;
    PictureImage image;
};

// The most bytes of decoded pixels kept at first; the pictures used
// longest ago make room first.
constexpr size_t picture_cache_default_budget = size_t{48} << 20;

// The EDT or ED8 file at `path` (a resolved picture path), decoded.
std::shared_ptr<const DecodedPicture> edt_decoded(std::string_view path);
std::shared_ptr<const DecodedPicture> ed8_decoded(std::string_view path);

// Forgets every decoded picture.
void picture_cache_clear();
// The bytes of pixels held now, and a new budget (returning the old one;
// the cache shrinks at its next picture), for tests.
size_t picture_cache_bytes();
size_t picture_cache_set_budget(size_t bytes);

}  // namespace r72
