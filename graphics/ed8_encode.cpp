/*
 * Compresses 8-bit palette indices into the ED8 bit stream and wraps them in an ED8 file.
 * ed8_pack_bits writes the first byte raw, then at each position asks best_run for the copy run,
 * from the 14 neighbour offsets, that saves the most bits against 9-bit literals, writing a
 * literal when none saves any. ed8_encode checks depth and size, flattens the rows, picks the bit
 * stream or CX chunks, then writes the 26-byte header, 3-byte palette entries and an optional
 * extra block ahead of the data.
 */
#include "graphics/ed8_encode.h"

#include <algorithm>
#include <cstring>

#include "graphics/ed8_decode.h"
#include "graphics/picture_bits.h"
#include "graphics/picture_bytes.h"
#include "resource/cpx_pack.h"

namespace r72 {

namespace {

// Indices 0 and 1 take 2 bits, 2 to 5 take 4, 6 to 13 take 5; this must match write_index_code.
int index_code_bits(uint32_t index) { return index < 2 ? 2 : index < 6 ? 4 : 5; }

void write_index_code(PictureBitWriter& writer, uint32_t index)
{
    if (index < 2) {
        writer.bit(0);
        writer.bit(index);
    } else if (index < 6) {
        writer.bits(0b10, 2);
        writer.bits(index - 2, 2);
    } else {
        writer.bits(0b11, 2);
        writer.bits(index - 6, 3);
    }
}

// A gain of 0 means no run was found; the caller then writes a literal.
struct Run {
    uint32_t index = 0;
    size_t length = 0;  // bytes
    int gain = 0;       // bits saved against literals
};

// The copy run at `pos` that saves most bits, leaving out `excluded`
// (a run cannot follow a run with the same index).
Run best_run(std::span<const uint8_t> data, size_t pos, const int64_t (&offsets)[14], int excluded, bool in_run)
{
    Run best;
    const size_t size = data.size();
    for (uint32_t index = 0; index < 14; ++index) {
        if (static_cast<int>(index) == excluded)
            continue;
        int64_t from = static_cast<int64_t>(pos) + offsets[index];
        if (offsets[index] >= 0 || from < 0)
            continue;
        // Offsets 0 and 1 (one pixel left, one row up) allow a run of one byte; the others need
        // two, and the length code stores the length minus this minimum.
        size_t minimum = index >= 2 ? 2 : 1;
        // Caps the run at what the largest length code can hold, plus the minimum.
        size_t limit = std::min<size_t>(size - pos, size_t(picture_length_code_max) + minimum);
        size_t length = 0;
        // from + length may pass pos, so a short offset repeats a pattern, as the decoder's copy
        // does.
        while (length < limit && data[from + length] == data[pos + length])
            ++length;
        if (length < minimum)
            continue;
        // Example: outside a run, index 3 with length 4 costs 1 + 4 + the bits of length code 2.
        int cost = (in_run ? 0 : 1) + index_code_bits(index) + picture_length_code_bits(uint32_t(length - minimum));
        // A literal costs 9 bits, so the gain is 9 per covered byte less the run's cost.
        int gain = static_cast<int>(std::min<size_t>(length, 1 << 20)) * 9 - cost;
        if (gain > best.gain)
            best = Run{index, length, gain};
    }
    return best;
}

}  // namespace

std::vector<uint8_t> ed8_pack_bits(std::span<const uint8_t> data, int32_t width)
{
    const int64_t w = width;
    const int64_t offsets[14] = {-1,         -w,         -2,     -w - 1,     -w + 1,     -2 * w,     -w - 2,
                                 -w + 2,     -2 * w - 2, -2 * w - 1, -2 * w + 1, -2 * w + 2, -3 * w, -3 * w - 1};
    PictureBitWriter writer;
    if (data.empty())
        return writer.finish();
    // The first byte has nothing to copy from and goes out as 8 bits without a flag.
    writer.bits(data[0], 8);
    size_t pos = 1;
    bool in_run = false;
    uint32_t last_index = 0;
    while (pos < data.size()) {
        // Repeating the last index would read as the end of the run, so it is excluded.
        Run run = best_run(data, pos, offsets, in_run ? static_cast<int>(last_index) : -1, in_run);
        if (run.gain > 0) {
            if (!in_run)
                writer.bit(0);
            write_index_code(writer, run.index);
            writer.length_code(uint32_t(run.length - (run.index >= 2 ? 2 : 1)));
            pos += run.length;
            in_run = true;
            last_index = run.index;
        } else {
            // Outside a run a literal has a flag bit; a run ends with its own
            // index followed by the literal.
            if (in_run)
                write_index_code(writer, last_index);
            else
                writer.bit(1);
            writer.bits(data[pos++], 8);
            in_run = false;
        }
    }
    return writer.finish();
}

bool ed8_encode(const PictureImage& image, bool cx_chunks, std::vector<uint8_t>& out, std::string& error)
{
    if (image.depth != 8) {
        error = "an ED8 picture needs 8-bit pixels";
        return false;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > 32767 || image.height > 32767) {
        error = "an ED8 picture is 1 to 32767 pixels wide and high";
        return false;
    }
    std::vector<uint8_t> indices(size_t(image.width) * image.height);
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(&indices[size_t(y) * image.width], image.row(y), image.width);

    // Any compression value other than the bit stream's means CX chunks.
    const uint16_t compression = cx_chunks ? 0 : ed8_bit_stream;
    std::vector<uint8_t> data = cx_chunks ? cpx_pack_chunks(indices) : ed8_pack_bits(indices, image.width);

    const int count = std::clamp(image.palette_count, 1, 256);
    const bool transparent = image.transparent_index >= 0;
    const size_t extra = transparent ? 4 : 0;
    // Palette entries are stored as 3 bytes; the fourth byte of each image entry is dropped.
    out.assign(ed8_header_size + 3 * size_t(count) + extra, 0);
    std::memcpy(out.data(), ed8_magic.data(), ed8_magic.size());
    put_u16(&out[10], compression);
    put_u16(&out[12], transparent ? 1 : 0);
    put_u16(&out[14], uint32_t(image.width));
    put_u16(&out[16], uint32_t(image.height));
    put_u16(&out[18], uint32_t(count));
    put_u16(&out[20], uint32_t(extra));
    put_u32(&out[22], uint32_t(data.size()));
    for (int i = 0; i < count; ++i)
        std::memcpy(&out[ed8_header_size + 3 * i], &image.palette[i * 4], 3);
    if (transparent)
        out[ed8_header_size + 3 * count] = static_cast<uint8_t>(image.transparent_index);
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

}  // namespace r72
