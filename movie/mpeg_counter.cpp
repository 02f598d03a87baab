/*
 * Plays out an MPEG-1 movie's timeline from an MpegScan without decoding anything. advance_to
 * reads the scanned packets until enough pictures and sound lie ahead of the clock, and
 * queue_picture gives each picture its moment. set_output_size fills the picture buffer with
 * zeros. audio_take hands out silence for the counted sound frames, and ended_at waits for the
 * later of the last picture's end and the sound's length.
 */
#include "movie/mpeg_counter.h"

#include <algorithm>

namespace r72 {

namespace {
// As the media module's decoder: sound decoded ahead of the clock, and
// pictures queued ahead at most.
constexpr int64_t audio_lead_ms = 250;
constexpr size_t max_queued_pictures = 64;
}  // namespace

// Until a caller asks for another size, the output is the movie's own size.
MpegCounter::MpegCounter(MpegScan scan) : scan_(std::move(scan)) { set_output_size(scan_.info.width, scan_.info.height); }

bool MpegCounter::open_file(const std::string&, std::string& error)
{
    error = "already open";
    return false;
}

bool MpegCounter::open_memory(const uint8_t*, size_t, std::string& error)
{
    error = "already open";
    return false;
}

void MpegCounter::set_output_size(int width, int height)
{
    // Clamping to 1 keeps the stride and the buffer nonzero; clearing has_picture_ makes the next
    // advance_to show a picture at once.
    out_width_ = std::max(1, width);
    out_height_ = std::max(1, height);
    picture_.assign(static_cast<size_t>(output_stride()) * out_height_, 0);
    has_picture_ = false;
    picture_ms_ = -1;
}

void MpegCounter::queue_picture(int64_t ms)
{
    // A picture without a moment follows the previous picture's end; with that picture at 100 ms
    // and picture_ms 33, it gets 133.
    if (ms < 0)
        ms = last_picture_end_ms_;
    if (!pictures_.empty())
        ms = std::max(ms, pictures_.back());
    pictures_.push_back(ms);
    last_picture_end_ms_ = std::max(last_picture_end_ms_, ms + scan_.picture_ms);
}

// A picture is given out at the next picture's packet, or at the end.
void MpegCounter::read_one()
{
    if (next_ == scan_.packets.size()) {
        input_done_ = true;
        if (picture_pending_)
            queue_picture(pending_ms_);
        picture_pending_ = false;
        return;
    }
    const MpegPacket& packet = scan_.packets[next_++];
    if (packet.picture) {
        // A picture is queued only when the next picture's packet arrives, so the last one waits
        // for the end of the packets.
        if (picture_pending_)
            queue_picture(pending_ms_);
        picture_pending_ = true;
        pending_ms_ = packet.ms;
    } else {
        sound_frames_ += scan_.sound_frame_samples;
        sound_waiting_ += static_cast<size_t>(scan_.sound_frame_samples);
    }
}

bool MpegCounter::needs_more(int64_t ms) const
{
    if (input_done_ || pictures_.size() >= max_queued_pictures)
        return false;
    // Once a picture lies beyond `ms`, reading goes on only until the sound is decoded 250 ms
    // ahead.
    if (pictures_.empty() || pictures_.back() <= ms)
        return true;
    return scan_.info.has_audio && audio_decoded_ms() < ms + audio_lead_ms;
}

bool MpegCounter::advance_to(int64_t ms)
{
    while (needs_more(ms))
        read_one();
    bool any = false;
    int64_t shown_ms = -1;
    // All pictures due by `ms` are dropped, and the latest one's moment is kept.
    while (!pictures_.empty() && pictures_.front() <= ms) {
        shown_ms = pictures_.front();
        pictures_.pop_front();
        any = true;
    }
    // Before the first picture's time the first picture shows already.
    if (!any && !has_picture_ && !pictures_.empty()) {
        shown_ms = pictures_.front();
        pictures_.pop_front();
        any = true;
    }
    if (!any)
        return false;
    has_picture_ = true;
    picture_ms_ = shown_ms;
    return true;
}

// Nobody hears it: silence of the decoded length.
size_t MpegCounter::audio_take(std::vector<int16_t>& out)
{
    const size_t frames = sound_waiting_;
    out.resize(out.size() + frames * 2, 0);
    sound_waiting_ = 0;
    return frames;
}

bool MpegCounter::ended_at(int64_t ms) const
{
    if (!input_done_ || !pictures_.empty())
        return false;
    // With the last picture ending at 5000 and sound decoded to 5020, the movie ends at 5020.
    return ms >= std::max(last_picture_end_ms_, audio_decoded_ms());
}

MoviePosition MpegCounter::position() const
{
    return {static_cast<int64_t>(next_), input_done_, pictures_.size(), has_picture_, picture_ms_, sound_waiting_};
}

}  // namespace r72
