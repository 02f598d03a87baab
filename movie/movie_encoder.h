// Writing a movie file from pictures in the engine's pixel layout and
// 44100 Hz stereo 16-bit sound: the video capture's single-file output and
// the movie maker of r72tool. The container follows the file's extension
// (".mpg" gives MPEG-1 pictures with MPEG audio layer II, as movies of the
// engine's era were made; ".mkv", ".mp4" and others take the best codecs
// the media libraries offer). The encoding itself is done by the media
// module (media_module.h), loaded with the first encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/window.h"

namespace r72 {

struct MovieFormat {
    int width = 640;
    int height = 480;
    int rate_num = 30000;  // pictures per second as a fraction
    int rate_den = 1001;
    bool audio = true;
};

class MovieEncoderBackend;

class MovieEncoder {
public:
    MovieEncoder();
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // False with `error` set when the file or its codecs cannot be set up.
    bool open(const std::string& path, const MovieFormat& format, std::string& error);
    // One picture of the format's size (a frame of another size is scaled).
    bool add_picture(const FrameView& frame);
    // Sound for the pictures added so far and to come, in order.
    bool add_sound(const int16_t* samples, size_t frames);
    // Writes what is pending and closes the file.
    bool finish();
    const std::string& error() const;

private:
    std::unique_ptr<MovieEncoderBackend> backend_;  // null until opened
    std::string load_error_;  // why the media module could not be loaded
};

}  // namespace r72
