// MPEG-1 video start codes, and the check of a picture packet shared by
// the media module's counted pictures and the built-in MPEG-1 reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace r72 {

inline constexpr uint32_t picture_code = 0x100, sequence_code = 0x1B3, group_code = 0x1B8, user_code = 0x1B2;

inline bool is_slice(uint32_t code) { return code >= 0x101 && code <= 0x1AF; }

// A picture the media module only counts: a constant sequence header, one
// picture header (an I picture, or a P picture after the first), slices.
inline bool plain_picture(const uint8_t* bytes, size_t size, bool first, std::vector<uint8_t>& sequence_header)
{
    int pictures_in = 0, slices = 0;
    for (size_t i = 0; i + 3 < size; ++i) {
        // The next 01 that could end a 00 00 01 prefix, found with memchr.
        const void* one = std::memchr(bytes + i + 2, 1, size - i - 3);
        if (!one)
            break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(one) - bytes) - 2;
        if (bytes[i] != 0 || bytes[i + 1] != 0)
            continue;
        const uint32_t code = 0x100 | bytes[i + 3];
        if (code == picture_code) {
            if (i + 5 >= size || pictures_in > 0 || slices > 0 || sequence_header.empty())
                return false;
            const int type = (bytes[i + 5] >> 3) & 7;
            if (type != 1 && !(type == 2 && !first))
                return false;
            ++pictures_in;
        } else if (is_slice(code)) {
            if (pictures_in == 0)
                return false;
            ++slices;
        } else if (code == sequence_code) {
            if (pictures_in > 0 || i + 12 > size)
                return false;
            const std::vector<uint8_t> header(bytes + i + 4, bytes + i + 12);
            if (!sequence_header.empty() && header != sequence_header)
                return false;
            sequence_header = header;
        } else if (code != group_code && code != user_code) {
            return false;
        }
        i += 3;
    }
    return pictures_in == 1 && slices > 0;
}

}  // namespace r72
