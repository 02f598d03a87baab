// Compressed containers: the three header variants ("32bCPX", "CX" chunks
// and "CPX "/"One-Pass SD") over one byte-oriented LZ token stream, where a
// per-container escape byte introduces back-references into the output.
//
// Everything here works on memory: the caller reads the whole container
// (through the file layer), asks for the unpacked size, sizes the output
// and unpacks. The decoders never read outside the block they are given
// nor write past the destination they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace r72 {

// The container variants; 0 means the block is not a container.
enum CpxKind : int {
    cpx_none = 0,
    cpx_one_pass = 1,  // "CPX " + "One-Pass SD     ", 16-bit size, 30-byte header
    cpx_cx = 2,        // "CX\0\0", 16-bit size and stored length, 10-byte header
    cpx_32b = 3,       // "32bCPX\0\0", 32-bit size, 18-byte header
};

// What a header says, for the variant that cpx_detect finds.
struct CpxHeader {
    CpxKind kind = cpx_none;
    uint32_t unpacked_size = 0;
    uint8_t method = 0;  // 0: stored, anything else: compressed
    uint8_t escape = 0;
    size_t data_start = 0;       // header size
    uint32_t stored_length = 0;  // CX only: data bytes after the header
};

// Header sizes of the variants.
constexpr size_t cpx_32b_header_size = 18;
constexpr size_t cpx_cx_header_size = 10;
constexpr size_t cpx_one_pass_header_size = 30;

// Tests 32bCPX, CX and One-Pass in that order; the first match wins.
CpxKind cpx_detect(std::span<const uint8_t> block);
// The header of the detected variant (kind cpx_none when none matches).
CpxHeader cpx_header(std::span<const uint8_t> block);
// The size field of the detected variant; 0 when it is not a container.
uint32_t cpx_unpacked_size(std::span<const uint8_t> block);

// False when the header claims more unpacked bytes than its data could
// give (at most 258 bytes for each 3 bytes of tokens, or the data itself
// when stored): such a size is not worth allocating.
bool cpx_size_plausible(std::span<const uint8_t> block);

// Why an unpack stopped early. Malformed data never makes the decoder read
// or write out of bounds: it stops, and the rest of the output is zeroed.
enum class CpxError {
    none,
    not_a_container,
    data_ends_early,         // the token stream ends before the output is full
    reference_before_start,  // a back-reference reaches before the output's start
    destination_too_small,   // the destination is shorter than the unpacked size
};
const char* cpx_error_text(CpxError error);

struct CpxUnpackResult {
    uint32_t size = 0;  // the unpacked size of the header (0: not a container)
    CpxError error = CpxError::none;
};

// Unpacks `block` into `destination`, which the caller sized with
// cpx_unpacked_size. Returns the unpacked size (0 and nothing written when
// the block is not a container). A copy that would run past the size is
// cut at the size.
uint32_t cpx_unpack(std::span<uint8_t> destination, std::span<const uint8_t> block);
// The same, saying whether the data were sound.
CpxUnpackResult cpx_unpack_checked(std::span<uint8_t> destination, std::span<const uint8_t> block);

// Unpacks a stream of consecutive CX chunks occupying `length` bytes of
// `stream` (a signed count from the caller's own header; 0 or less writes
// nothing). Each next chunk starts 10 + its stored length bytes after the
// current one. The chunks' bytes end up contiguous in `destination`;
// `size` of the result is the number of bytes written.
CpxUnpackResult cpx_unpack_chunks(std::span<uint8_t> destination, std::span<const uint8_t> stream, int32_t length);

}  // namespace r72
