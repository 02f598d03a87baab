// The media module, r72-ffmpeg.so: the movie decoder and encoder built on
// the media libraries, which only this module links. MovieDecoder and
// MovieEncoder load it on first use, so a run without movies never loads
// those libraries (~30 ms of dynamic linking at every start).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "movie/movie_decoder.h"
#include "movie/movie_encoder.h"

namespace r72 {

// Where a decoder stands in its movie: the packets read (in the order the
// module's reader gives them out), the pictures queued ahead of the clock,
// the one shown and the sound frames decoded but not yet taken.
struct MoviePosition {
    int64_t packets_read = 0;
    bool input_done = false;
    size_t pictures_queued = 0;
    bool has_picture = false;
    int64_t picture_ms = -1;
    size_t sound_frames_waiting = 0;
};

// What MovieDecoder does, as the module implements it.
class MovieDecoderBackend {
public:
    virtual ~MovieDecoderBackend() = default;
    virtual bool open_file(const std::string& path, std::string& error) = 0;
    virtual bool open_memory(const uint8_t* data, size_t size, std::string& error) = 0;
    virtual const MovieInfo& info() const = 0;
    virtual void set_output_size(int width, int height) = 0;
    virtual int output_width() const = 0;
    virtual int output_height() const = 0;
    virtual int output_stride() const = 0;
    virtual void set_pictures_unseen() = 0;
    virtual bool set_pictures_seen() = 0;
    virtual bool advance_to(int64_t ms) = 0;
    virtual const std::vector<uint8_t>& picture() const = 0;
    virtual bool has_picture() const = 0;
    virtual size_t audio_take(std::vector<int16_t>& out) = 0;
    virtual int64_t audio_decoded_ms() const = 0;
    virtual bool ended_at(int64_t ms) const = 0;
    virtual const std::string& warning() const = 0;
    // Just opened, reads on unseen to `at` as if it had been there all
    // along, and takes over `picture_memory` (the memory the screen looks
    // at); false (with a warning) when it came out elsewhere.
    virtual bool catch_up(const MoviePosition& at, std::vector<uint8_t>& picture_memory) = 0;
};

// What MovieEncoder does, as the module implements it.
class MovieEncoderBackend {
public:
    virtual ~MovieEncoderBackend() = default;
    virtual bool open(const std::string& path, const MovieFormat& format, std::string& error) = 0;
    virtual bool add_picture(const FrameView& frame) = 0;
    virtual bool add_sound(const int16_t* samples, size_t frames) = 0;
    virtual bool finish() = 0;
    virtual const std::string& error() const = 0;
};

struct MediaModule {
    std::unique_ptr<MovieDecoderBackend> (*make_decoder)();
    std::unique_ptr<MovieEncoderBackend> (*make_encoder)();
};

// The module's entry function, `const MediaModule* r72_media_module()`;
// null with `error` set when the module cannot be loaded.
inline constexpr const char* media_module_name = "ffmpeg";
inline constexpr const char* media_module_entry = "r72_media_module";
const MediaModule* media_module(std::string& error);

}  // namespace r72
