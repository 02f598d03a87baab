// Playback of an MPEG-1 movie nobody sees or hears, without the media
// module: its timeline (each picture's moment, the sound's length, the end)
// comes from mpeg_scan and follows the media module's decoder exactly, so
// the decoder can take over at any point (see MovieDecoder).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "movie/media_module.h"
#include "movie/mpeg_scan.h"

namespace r72 {

class MpegCounter final : public MovieDecoderBackend {
public:
    explicit MpegCounter(MpegScan scan);

    bool open_file(const std::string&, std::string& error) override;
    bool open_memory(const uint8_t*, size_t, std::string& error) override;
    const MovieInfo& info() const override { return scan_.info; }
    void set_output_size(int width, int height) override;
    int output_width() const override { return out_width_; }
    int output_height() const override { return out_height_; }
    int output_stride() const override { return (out_width_ * 3 + 3) & ~3; }
    void set_pictures_unseen() override {}
    bool set_pictures_seen() override { return false; }
    bool advance_to(int64_t ms) override;
    const std::vector<uint8_t>& picture() const override { return picture_; }
    bool has_picture() const override { return has_picture_; }
    size_t audio_take(std::vector<int16_t>& out) override;
    int64_t audio_decoded_ms() const override { return sound_frames_ * 1000 / movie_audio_rate; }
    bool ended_at(int64_t ms) const override;
    const std::string& warning() const override { return warning_; }
    bool catch_up(const MoviePosition&, std::vector<uint8_t>&) override { return false; }

    // Where it stands, for the media module's decoder to catch up with.
    MoviePosition position() const;
    std::vector<uint8_t>& picture_memory() { return picture_; }
    // Whether it moved at all (a decoder taking over before needs no catching up).
    bool started() const { return next_ > 0; }

private:
    void read_one();
    bool needs_more(int64_t ms) const;
    void queue_picture(int64_t ms);

    MpegScan scan_;
    size_t next_ = 0;  // the next packet
    bool input_done_ = false;
    bool picture_pending_ = false;
    int64_t pending_ms_ = 0;
    std::deque<int64_t> pictures_;
    int64_t last_picture_end_ms_ = 0;
    int64_t sound_frames_ = 0;
    size_t sound_waiting_ = 0;  // frames not yet taken
    int out_width_ = 0, out_height_ = 0;
    std::vector<uint8_t> picture_;
    bool has_picture_ = false;
    int64_t picture_ms_ = -1;
    std::string warning_;
};

}  // namespace r72
