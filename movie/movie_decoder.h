// Reading a movie file: its pictures scaled to a requested size in the
// engine's pixel layout, and its sound as 44100 Hz stereo 16-bit samples.
// The decoder follows a clock the caller moves (milliseconds from the
// movie's start), so a run on a virtual clock decodes the same frames every
// time. The decoding itself is done by the media module (media_module.h),
// loaded with the first decoder that needs it: a movie nobody sees or
// hears, of the kind the engine's encoder writes, is only counted
// (mpeg_counter.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace r72 {

constexpr int movie_audio_rate = 44100;

struct MovieInfo {
    int width = 0;             // the pictures' own size (0 without pictures)
    int height = 0;
    bool has_video = false;
    bool has_audio = false;
    int64_t duration_ms = 0;   // as the container states it; 0 when unknown
};

class MovieDecoderBackend;
class MpegCounter;

class MovieDecoder {
public:
    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Opens a file, or a movie held in memory (which must outlive the
    // decoder). False with `error` set when the container cannot be read,
    // holds nothing playable, or its picture codec is not available.
    bool open_file(const std::string& path, std::string& error);
    bool open_memory(const uint8_t* data, size_t size, std::string& error);
    const MovieInfo& info() const;

    // The size the pictures are scaled to (default: their own size).
    void set_output_size(int width, int height);
    int output_width() const;
    int output_height() const;
    int output_stride() const;  // bytes per row, a multiple of 4

    // For a run nobody sees: the pictures keep their number and times, but
    // are neither reconstructed nor scaled, so their contents are undefined.
    void set_pictures_unseen();
    // From now on the pictures are made again, the current one at once, as
    // if they had been made all along (the movie is read again up to where
    // it stands). False, with a warning, when it cannot be read again.
    bool set_pictures_seen();
    // For a run nobody hears: the sound keeps its length, its samples are
    // silence. Unseen and unheard, an MPEG-1 movie the engine's encoder
    // made is only counted, without the media module; when it turns seen
    // or heard the module takes over where it stands.
    void set_sound_unheard();
    void set_sound_heard();
    // True while the movie is only counted (no media module).
    bool counted_only() const { return counter_ != nullptr; }

    // Decodes up to the moment `ms` of the movie. True when the picture
    // shown at that moment changed since the last call. Decoded sound
    // collects until audio_take.
    bool advance_to(int64_t ms);
    // The current picture: rows top to bottom, blue, green, red; empty
    // before the first picture.
    const std::vector<uint8_t>& picture() const;
    bool has_picture() const;

    // Moves the decoded sound into `out` (interleaved left, right) and
    // returns the number of frames moved.
    size_t audio_take(std::vector<int16_t>& out);
    // Milliseconds of sound decoded so far.
    int64_t audio_decoded_ms() const;

    // True once the stream is exhausted and the moment `ms` lies past its
    // last picture and sound. A damaged stream ends where reading failed.
    bool ended_at(int64_t ms) const;
    // A note about trouble met while decoding (a damaged packet, a sound
    // codec that is missing); empty when none.
    const std::string& warning() const;

private:
    bool make_backend(std::string& error);
    bool open_counted(const uint8_t* data, size_t size);
    bool hand_over();
    MovieDecoderBackend* active() const;

    std::unique_ptr<MovieDecoderBackend> backend_;  // null until opened
    std::unique_ptr<MpegCounter> counter_;          // the movie while only counted
    std::string path_;                              // what it opened (empty: memory)
    const uint8_t* memory_ = nullptr;
    size_t memory_size_ = 0;
    bool unseen_ = false;
    bool unheard_ = false;
};

}  // namespace r72
