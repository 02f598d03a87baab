// A check of a whole MPEG-1 program stream (MPEG-1 pictures, MPEG audio
// layer II sound, as the engine's encoder writes them) that yields the
// movie's timeline without decoding it: the packets in the order the media
// module's reader gives them out, each picture's moment, and the sound's
// length. Only a stream understood in full passes: one sequence header
// throughout, plain I and P pictures, constant sound frames at the output
// rate, no damage. Anything else is left to the media module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "movie/movie_decoder.h"

namespace r72 {

struct MpegPacket {
    bool picture = false;     // a picture, else a frame of sound
    int64_t ms = 0;           // a picture's moment from the movie's start (-1: none)
};

struct MpegScan {
    MovieInfo info;
    int64_t picture_ms = 40;  // one picture's time, for the end of the last
    int sound_frame_samples = 1152;
    std::vector<MpegPacket> packets;
};

std::optional<MpegScan> mpeg_scan(const uint8_t* data, size_t size);

}  // namespace r72
