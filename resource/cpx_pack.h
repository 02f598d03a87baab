// The packer for the compressed containers: picks the escape byte that
// occurs least, finds matches with a hash chain over the 255-byte reach of
// a back-reference, and writes the token stream the decoder reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "resource/cpx.h"

namespace r72 {

// The largest input of a CX chunk or a One-Pass container (16-bit size).
constexpr size_t cpx_small_limit = 65535;

// Packs `data` as one container of `kind`. With `stored` the data are kept
// verbatim (method 0); a compressed stream that would not be smaller, or
// that would not fit a CX chunk's stored length, is stored as well. Returns
// false with `error` when the data do not fit the kind.
bool cpx_pack(std::span<const uint8_t> data, CpxKind kind, bool stored, std::vector<uint8_t>& out, std::string& error);

// Packs `data` as consecutive CX chunks of at most `chunk_size` unpacked
// bytes each (the picture formats' pixel streams).
std::vector<uint8_t> cpx_pack_chunks(std::span<const uint8_t> data, size_t chunk_size = cpx_small_limit);

// Only the token stream of `data` with the given escape byte (no header).
std::vector<uint8_t> cpx_compress(std::span<const uint8_t> data, uint8_t escape);
// The byte value that occurs least in `data` (the lowest such value).
uint8_t cpx_choose_escape(std::span<const uint8_t> data);

}  // namespace r72
