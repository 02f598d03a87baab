/*
 * Decodes one movie, from a file or from bytes in memory, into pictures converted to BGR24 rows
 * padded to four bytes and sound resampled to interleaved 16-bit stereo at movie_audio_rate.
 * FfmpegDecoder forwards every call to a single State, which a fresh open or set_pictures_seen
 * replaces whole. advance_to has read_one pull packets until enough pictures and sound lie queued
 * past the asked time, then shows the latest picture that is due. While pictures are unseen the
 * video decoder skips block reconstruction, or for MPEG-1 only counts picture packets.
 * set_pictures_seen and catch_up read the movie again from its start up to the same packet count,
 * so later output matches what an uninterrupted decode would give.
 */
#include "movie/media_module.h"

#include "movie/best_effort_stamp.h"
#include "movie/mpeg_picture.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace r72 {

// Packet stamps go straight into BestEffortStamp::pick, so its missing-stamp value must be the
// libraries' own.
static_assert(AV_NOPTS_VALUE == no_stamp, "the media libraries' missing stamp");

namespace {

// The libraries' own messages stay quiet: what goes wrong comes back as
// an error or a warning of ours.
void quiet_library_logs() { av_log_set_level(AV_LOG_FATAL); }

// Sound decoded ahead of the clock, so a mixer fed from it never runs dry
// between two turns of the caller.
constexpr int64_t audio_lead_ms = 250;
// Pictures decoded ahead at most, whatever the sound needs (a stream with
// sound far behind its pictures must not fill memory).
constexpr size_t max_queued_pictures = 64;
// The buffer given to avio_alloc_context; from then on the context holds it and ~State frees it
// through io->buffer.
constexpr int io_buffer_size = 32 * 1024;

// Fills a zeroed buffer, so the returned text always ends inside it.
std::string av_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A read position over bytes the caller owns; only the pointer is kept, and reopen reads the same
// bytes again, so they must outlive the decoder.
struct MemoryInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// Copies at most `size` bytes from the position and reports the end as AVERROR_EOF rather than 0.
// Example: size 100, position 90 and a request for 32 copies 10 bytes; the next call gets
// AVERROR_EOF.
int memory_read(void* opaque, uint8_t* buffer, int size)
{
    auto* in = static_cast<MemoryInput*>(opaque);
    const size_t left = in->size - in->position;
    if (left == 0)
        return AVERROR_EOF;
    const size_t count = std::min(left, static_cast<size_t>(size));
    std::memcpy(buffer, in->data + in->position, count);
    in->position += count;
    return static_cast<int>(count);
}

// AVSEEK_FORCE is masked off, and AVSEEK_SIZE gives the total without moving. A target outside
// 0..size returns -1 and leaves the position as it was. Example: size 1000, position 400, SEEK_CUR
// by -500 gives -100, so -1.
int64_t memory_seek(void* opaque, int64_t offset, int whence)
{
    auto* in = static_cast<MemoryInput*>(opaque);
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return static_cast<int64_t>(in->size);
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(in->position); break;
    case SEEK_END: base = static_cast<int64_t>(in->size); break;
    default: return -1;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(in->size))
        return -1;
    in->position = static_cast<size_t>(target);
    return target;
}

// A decoded picture owned by the queue and freed whenever it is dropped; frame is null for an
// MPEG-1 picture that was only counted. ms runs from the stream's start.
struct QueuedPicture {
    AVFrame* frame;
    int64_t ms;
};

}  // namespace

// The decoder on the media libraries, behind MovieDecoder.
class FfmpegDecoder final : public MovieDecoderBackend {
public:
    FfmpegDecoder();
    ~FfmpegDecoder() override;

    bool open_file(const std::string& path, std::string& error) override;
    bool open_memory(const uint8_t* data, size_t size, std::string& error) override;
    const MovieInfo& info() const override;
    void set_output_size(int width, int height) override;
    int output_width() const override;
    int output_height() const override;
    int output_stride() const override;
    void set_pictures_unseen() override;
    bool set_pictures_seen() override;
    bool advance_to(int64_t ms) override;
    const std::vector<uint8_t>& picture() const override;
    bool has_picture() const override;
    size_t audio_take(std::vector<int16_t>& out) override;
    int64_t audio_decoded_ms() const override;
    bool ended_at(int64_t ms) const override;
    const std::string& warning() const override;
    bool catch_up(const MoviePosition& at, std::vector<uint8_t>& picture_memory) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Everything about one opened movie. Replacing it (open, reopen) frees every library object it
// holds in ~State.
struct FfmpegDecoder::State {
    MovieInfo info;
    MemoryInput memory;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int video_stream = -1;
    int audio_stream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    int out_width = 0;
    int out_height = 0;
    // The shown picture: stride() bytes per row times out_height, BGR24.
    std::vector<uint8_t> picture;
    bool has_picture = false;
    // Time of the shown picture, -1 until one is shown or after a resize.
    int64_t picture_ms = -1;
    // Pictures decoded ahead, in rising ms (queue_picture keeps it so).
    std::deque<QueuedPicture> pictures;
    int64_t last_picture_end_ms = 0;
    int64_t video_frame_ms = 40;  // one picture's time, for the end of the last
    // Set by set_pictures_unseen; convert then leaves picture memory untouched.
    bool unseen = false;
    // Counts packets of every stream, including ones this decoder ignores, because the read-again
    // loops match on this count.
    int64_t packets_read = 0;     // packets taken from the container
    int64_t pictures_made = 0;    // pictures the video decoder gave out
    std::string path;             // the file opened, to read it again (empty: memory)

    // Unseen MPEG-1 pictures are only counted from their packets (see
    // count_picture); the decoder would give each one out at the next.
    bool counted = false;
    // A counted picture held until the next packet supplies the dts its stamp is chosen with.
    bool picture_pending = false;
    int64_t pending_pts = AV_NOPTS_VALUE;
    std::vector<uint8_t> sequence_header;
    BestEffortStamp best_effort;  // the decoder's choice of each counted picture's time

    // Interleaved left/right samples, two per frame, waiting for audio_take.
    std::vector<int16_t> samples;
    // Stereo frames produced at movie_audio_rate since the start; audio_ms derives from it, and
    // set_pictures_seen carries it over.
    int64_t audio_frames_decoded = 0;

    bool input_done = false;      // no more packets
    bool video_flushed = false;
    bool audio_flushed = false;
    std::string warning;

    // Queued frames go first. The I/O buffer is freed through io->buffer, the pointer the context
    // holds, before the context itself.
    ~State()
    {
        for (QueuedPicture& queued : pictures)
            av_frame_free(&queued.frame);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        swr_free(&resampler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Only the first warning is kept; later ones are dropped.
    void warn(const std::string& text)
    {
        if (warning.empty())
            warning = text;
    }

    // On every failure the context is freed and `error` filled, so the caller only checks for
    // null. pkt_timebase makes the decoder read packet stamps in the stream's units.
    AVCodecContext* open_codec(int stream_index, std::string& error)
    {
        const AVCodecParameters* parameters = format->streams[stream_index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec) {
            error = std::string("no decoder for ") + avcodec_get_name(parameters->codec_id);
            return nullptr;
        }
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context || avcodec_parameters_to_context(context, parameters) < 0) {
            avcodec_free_context(&context);
            error = "cannot set up the decoder";
            return nullptr;
        }
        context->pkt_timebase = format->streams[stream_index]->time_base;
        // One thread: the engine runs on one core and decodes a little at
        // each turn of its wait.
        context->thread_count = 1;
        const int result = avcodec_open2(context, codec, nullptr);
        if (result < 0) {
            avcodec_free_context(&context);
            error = "cannot open the decoder: " + av_error_text(result);
            return nullptr;
        }
        return context;
    }

    // A video failure is fatal; a sound failure is fatal only when there is no video, otherwise it
    // becomes a warning and the sound stream is ignored.
    bool open_streams(std::string& error)
    {
        int result = avformat_find_stream_info(format, nullptr);
        if (result < 0) {
            error = "cannot read the streams: " + av_error_text(result);
            return false;
        }
        video_stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        audio_stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (video_stream < 0 && audio_stream < 0) {
            error = "no picture or sound stream";
            return false;
        }
        if (video_stream >= 0) {
            video = open_codec(video_stream, error);
            if (!video)
                return false;
            // Sizes must be 1..8192 on each side; anything else fails the open.
            if (video->width <= 0 || video->height <= 0 || video->width > 8192 || video->height > 8192) {
                error = "the pictures have no usable size";
                return false;
            }
            info.has_video = true;
            info.width = video->width;
            info.height = video->height;
            const AVRational rate = av_guess_frame_rate(format, format->streams[video_stream], nullptr);
            if (rate.num > 0 && rate.den > 0)
                video_frame_ms = std::clamp<int64_t>(av_rescale(1000, rate.den, rate.num), 1, 1000);
        }
        if (audio_stream >= 0) {
            std::string audio_error;
            audio = open_codec(audio_stream, audio_error);
            if (audio && !open_resampler(audio_error))
                avcodec_free_context(&audio);
            if (!audio) {
                // Pictures without their sound still make a movie.
                if (!info.has_video) {
                    error = audio_error;
                    return false;
                }
                warn("sound left out: " + audio_error);
                audio_stream = -1;
            } else {
                info.has_audio = true;
            }
        }
        // duration is in AV_TIME_BASE units; it becomes ms, left at the MovieInfo default when
        // unknown.
        if (format->duration > 0)
            info.duration_ms = av_rescale(format->duration, 1000, AV_TIME_BASE);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!packet || !frame) {
            error = "out of memory";
            return false;
        }
        // The output starts at the movie's own size until set_output_size changes it.
        if (info.has_video)
            set_size(info.width, info.height);
        return true;
    }

    // Builds a converter from the decoder's layout, format and rate to stereo S16 at
    // movie_audio_rate. An unspecified or empty layout is replaced by the default layout for its
    // channel count, at least one.
    bool open_resampler(std::string& error)
    {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in_layout{};
        if (audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || audio->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&in_layout, std::max(1, audio->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&in_layout, &audio->ch_layout);
        const int result = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, movie_audio_rate, &in_layout,
                                               audio->sample_fmt, audio->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in_layout);
        // A zero or negative input rate fails here even when the allocation succeeded; the
        // resampler then stays for ~State to free.
        if (result < 0 || audio->sample_rate <= 0 || swr_init(resampler) < 0) {
            error = "cannot convert the sound";
            return false;
        }
        return true;
    }

    void set_size(int width, int height)
    {
        out_width = std::max(1, width);
        out_height = std::max(1, height);
        // Rows are rounded up to four bytes, the same formula as stride(). Example: width 317
        // gives 951, rounded to 952 bytes per row.
        picture.assign(static_cast<size_t>((out_width * 3 + 3) & ~3) * out_height, 0);
        // The current picture is converted again at the new size.
        has_picture = false;
        picture_ms = -1;
    }

    int stride() const { return (out_width * 3 + 3) & ~3; }

    // Prefers the decoder's best-effort stamp, then the frame's pts; -1 when it has neither.
    int64_t frame_ms(const AVFrame* decoded, int stream) const
    {
        const int64_t pts = decoded->best_effort_timestamp;
        return stamp_ms(pts == AV_NOPTS_VALUE ? decoded->pts : pts, stream);
    }

    // Converts a stream stamp to ms from the stream's start_time (0 when unknown). Example: time
    // base 1/90000, start 90000, pts 180000 gives 1000.
    int64_t stamp_ms(int64_t pts, int stream) const
    {
        if (pts == AV_NOPTS_VALUE)
            return -1;
        const AVStream* s = format->streams[stream];
        int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
        return av_rescale_q(pts - start, s->time_base, AVRational{1, 1000});
    }

    // A picture without a time is placed where the previous one ends. Example: last picture at
    // 1000 with video_frame_ms 40 ends at 1040, so an unstamped one gets 1040. pictures_made
    // counts each one, counted or decoded.
    void queue_picture(AVFrame* made, int64_t ms)
    {
        if (ms < 0)
            ms = last_picture_end_ms;
        // Keep times rising: a damaged stamp never moves a picture back.
        if (!pictures.empty())
            ms = std::max(ms, pictures.back().ms);
        pictures.push_back({made, ms});
        ++pictures_made;
        last_picture_end_ms = std::max(last_picture_end_ms, ms + video_frame_ms);
    }

    // Takes every frame the decoder has ready. The clone holds its own reference so `frame` can be
    // reused; a failed clone drops that picture without counting it.
    void take_video_frames()
    {
        while (avcodec_receive_frame(video, frame) == 0) {
            const int64_t ms = frame_ms(frame, video_stream);
            AVFrame* copy = av_frame_clone(frame);
            av_frame_unref(frame);
            if (copy)
                queue_picture(copy, ms);
        }
    }

    // An MPEG-1 picture packet whose pictures nobody sees: the decoder would
    // give out the previous picture now, stamped from this packet, and this
    // one at the next packet or at the end. False for a packet this does not
    // know to be exactly one plain picture (the decoder then takes over).
    bool count_picture(const AVPacket* data)
    {
        // A null packet means the input ended: the held picture is stamped with no dts, as the
        // decoder would give it out when flushed.
        if (!data) {
            if (picture_pending)
                queue_picture(nullptr, stamp_ms(best_effort.pick(pending_pts, AV_NOPTS_VALUE), video_stream));
            picture_pending = false;
            return true;
        }
        // The flag tells plain_picture whether no picture is held; any packet it rejects ends
        // counting in read_one.
        if (!plain_picture(data->data, static_cast<size_t>(std::max(data->size, 0)), !picture_pending, sequence_header))
            return false;
        // The held picture is stamped now with this packet's dts, the one-picture delay the
        // decoder itself has.
        if (picture_pending)
            queue_picture(nullptr, stamp_ms(best_effort.pick(pending_pts, data->dts), video_stream));
        picture_pending = true;
        pending_pts = data->pts;
        return true;
    }

    void take_audio_frames()
    {
        while (avcodec_receive_frame(audio, frame) == 0) {
            // An upper bound on the output; the buffer grows by that many stereo frames and is
            // then cut back to what swr_convert wrote. Example: bound 1152, written 1100, so
            // samples grow by 2200 values.
            const int most = swr_get_out_samples(resampler, frame->nb_samples);
            if (most > 0) {
                const size_t at = samples.size();
                samples.resize(at + static_cast<size_t>(most) * 2);
                uint8_t* out = reinterpret_cast<uint8_t*>(samples.data() + at);
                const int got = swr_convert(resampler, &out, most, const_cast<const uint8_t**>(frame->extended_data),
                                            frame->nb_samples);
                samples.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
                audio_frames_decoded += std::max(got, 0);
            }
            av_frame_unref(frame);
        }
    }

    // EOF and EAGAIN are normal states of the send/receive loop; any other error becomes a warning
    // and decoding goes on.
    void send(AVCodecContext* codec, const AVPacket* data)
    {
        const int result = avcodec_send_packet(codec, data);
        if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN))
            warn("damaged data: " + av_error_text(result));
    }

    // Reads one packet and decodes it; false once the input is done.
    bool read_one()
    {
        // Once the input is done nothing more is read, so the flushes below happen once.
        if (input_done)
            return false;
        const int result = av_read_frame(format, packet);
        // End or error both end the input; each decoder is flushed so its last pictures and sound
        // come out.
        if (result < 0) {
            if (result != AVERROR_EOF)
                warn("reading stopped: " + av_error_text(result));
            input_done = true;
            if (counted)
                count_picture(nullptr);
            else if (video) {
                send(video, nullptr);
                take_video_frames();
                video_flushed = true;
            }
            if (audio) {
                send(audio, nullptr);
                take_audio_frames();
                audio_flushed = true;
            }
            return false;
        }
        // Counted before the stream check, so ignored streams count too.
        ++packets_read;
        // Packets of streams that are not open are only released.
        if (packet->stream_index == video_stream && video) {
            // A packet count_picture accepts never reaches the decoder; one it rejects makes
            // stop_counting bring the decoder up to date, and then it is decoded normally.
            if (counted && count_picture(packet)) {
                av_packet_unref(packet);
                return true;
            }
            if (counted)
                stop_counting();
            send(video, packet);
            take_video_frames();
        } else if (packet->stream_index == audio_stream && audio) {
            send(audio, packet);
            take_audio_frames();
        }
        av_packet_unref(packet);
        return true;
    }

    // Integer division, so it rounds down.
    int64_t audio_ms() const { return audio_frames_decoded * 1000 / movie_audio_rate; }

    // The 64-picture cap wins over everything, even sound. Video needs a picture later than ms;
    // sound needs audio_lead_ms beyond it. Example: ms 1000, last picture at 1000 keeps reading;
    // with no video, sound at 1200 ms still reads, since 1200 < 1250.
    bool needs_more(int64_t ms) const
    {
        if (input_done)
            return false;
        if (pictures.size() >= max_queued_pictures)
            return false;
        if (video && (pictures.empty() || pictures.back().ms <= ms))
            return true;
        return audio && audio_ms() < ms + audio_lead_ms;
    }

    // Unseen pictures report a change without touching picture memory. The cached scaler is remade
    // when the source size or format changes.
    bool convert(AVFrame* source)
    {
        if (unseen)
            return true;
        scaler = sws_getCachedContext(scaler, source->width, source->height, static_cast<AVPixelFormat>(source->format),
                                      out_width, out_height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) {
            warn("cannot convert the pictures");
            return false;
        }
        uint8_t* planes[4] = {picture.data(), nullptr, nullptr, nullptr};
        int strides[4] = {stride(), 0, 0, 0};
        sws_scale(scaler, source->data, source->linesize, 0, source->height, planes, strides);
        return true;
    }

    // Every due picture but the latest is freed. Example: queue 960, 1000, 1040 and ms 1010 shows
    // 1000, frees 960 and keeps 1040. True only when the shown picture changed; a failed
    // conversion keeps the old picture and time.
    bool advance_to(int64_t ms)
    {
        while (needs_more(ms))
            read_one();
        AVFrame* shown = nullptr;  // null also for a picture only counted
        bool any = false;
        int64_t shown_ms = -1;
        while (!pictures.empty() && pictures.front().ms <= ms) {
            av_frame_free(&shown);
            shown = pictures.front().frame;
            shown_ms = pictures.front().ms;
            any = true;
            pictures.pop_front();
        }
        // Before the first picture's time the first picture shows already.
        if (!any && !has_picture && !pictures.empty()) {
            shown = pictures.front().frame;
            shown_ms = pictures.front().ms;
            any = true;
            pictures.pop_front();
        }
        if (!any)
            return false;
        const bool changed = convert(shown);
        av_frame_free(&shown);
        if (changed) {
            has_picture = true;
            picture_ms = shown_ms;
        }
        return changed;
    }

    // The path is kept so reopen can read the file again.
    bool open_path(const std::string& file, std::string& error)
    {
        path = file;
        const int result = avformat_open_input(&format, file.c_str(), nullptr, nullptr);
        if (result < 0) {
            error = "cannot open: " + av_error_text(result);
            return false;
        }
        return open_streams(error);
    }

    // The input is read through memory_read/memory_seek over the caller's bytes.
    bool open_bytes(const uint8_t* data, size_t size, std::string& error)
    {
        memory = {data, size, 0};
        auto* buffer = static_cast<unsigned char*>(av_malloc(io_buffer_size));
        io = buffer ? avio_alloc_context(buffer, io_buffer_size, 0, &memory, memory_read, nullptr, memory_seek)
                    : nullptr;
        format = avformat_alloc_context();
        if (!io || !format) {
            // Once the I/O context exists it holds the buffer, and ~State frees both.
            if (!io)
                av_free(buffer);
            error = "out of memory";
            return false;
        }
        format->pb = io;
        const int result = avformat_open_input(&format, nullptr, nullptr, nullptr);
        if (result < 0) {
            error = "cannot open: " + av_error_text(result);
            return false;
        }
        return open_streams(error);
    }

    // The same movie opened again, its sound left out.
    std::unique_ptr<State> reopen(std::string& error) const
    {
        auto fresh = std::make_unique<State>();
        if (!(path.empty() ? fresh->open_bytes(memory.data, memory.size, error) : fresh->open_path(path, error)))
            return nullptr;
        if (!fresh->video) {
            error = "no pictures when read again";
            return nullptr;
        }
        avcodec_free_context(&fresh->audio);
        return fresh;
    }

    // Counting stops at a packet it does not know: the video decoder is
    // brought to where it would stand by decoding the packets before this
    // one again, unseen, and goes on from there.
    void stop_counting()
    {
        // packets_read 1 means the rejected packet is the only one read, so the decoder has
        // nothing to catch up on.
        counted = false;
        if (packets_read <= 1)
            return;
        std::string error;
        std::unique_ptr<State> fresh = reopen(error);
        if (!fresh) {
            warn("cannot read the pictures again: " + error);
            return;
        }
        // The fresh decoder parses without reconstructing, as unseen pictures are.
        fresh->video->skip_idct = AVDISCARD_ALL;
        // Reads every packet before the rejected one; its pictures are thrown away because the
        // counted queue already stands for them.
        while (!fresh->input_done && fresh->packets_read < packets_read - 1) {
            fresh->read_one();
            while (!fresh->pictures.empty()) {
                av_frame_free(&fresh->pictures.front().frame);
                fresh->pictures.pop_front();
            }
        }
        // This state takes the caught-up decoder; the old one is freed with `fresh`.
        std::swap(video, fresh->video);
        // The held picture is dropped because its packet went through the fresh decoder, which
        // will give that picture out itself.
        picture_pending = false;
    }

    // The end comes once the input is done, no picture waits, and ms has passed both the last
    // picture's end and the decoded sound.
    bool ended_at(int64_t ms) const
    {
        if (!input_done || !pictures.empty())
            return false;
        return ms >= std::max(last_picture_end_ms, audio_ms());
    }
};

FfmpegDecoder::FfmpegDecoder() : state_(std::make_unique<State>()) {}
FfmpegDecoder::~FfmpegDecoder() = default;

// A new State per open, so a movie opened before is freed first.
bool FfmpegDecoder::open_file(const std::string& path, std::string& error)
{
    quiet_library_logs();
    state_ = std::make_unique<State>();
    return state_->open_path(path, error);
}

bool FfmpegDecoder::open_memory(const uint8_t* data, size_t size, std::string& error)
{
    quiet_library_logs();
    state_ = std::make_unique<State>();
    return state_->open_bytes(data, size, error);
}

const MovieInfo& FfmpegDecoder::info() const { return state_->info; }

void FfmpegDecoder::set_output_size(int width, int height) { state_->set_size(width, height); }
// Counting is chosen only before any packet is read, so the counted queue covers the movie from
// its start.
void FfmpegDecoder::set_pictures_unseen()
{
    state_->unseen = true;
    // The bit stream is still parsed, so the pictures come out as many and
    // at the same times; only the reconstruction of their blocks is skipped.
    if (state_->video)
        state_->video->skip_idct = AVDISCARD_ALL;
    // MPEG-1 pictures are only counted from their packets, not parsed
    // (144M instructions less on the sample game's play-through).
    if (state_->video && state_->video->codec_id == AV_CODEC_ID_MPEG1VIDEO && state_->packets_read == 0)
        state_->counted = true;
}

bool FfmpegDecoder::set_pictures_seen()
{
    if (!state_->unseen || !state_->video)
        return true;
    // The pictures parsed so far were not made, and later ones refer to
    // them: the movie is read again from its start with its pictures made,
    // as far as it had been read, so from here on it goes on exactly as if
    // it had been seen all along. Its sound, already decoded, is kept.
    std::string error;
    std::unique_ptr<State> reopened = state_->reopen(error);
    if (!reopened) {
        state_->warn("cannot make the pictures: " + error);
        return false;
    }
    // The old state lives until the return, so its sound decoder, counts and queue size can be
    // taken over.
    std::unique_ptr<State> old = std::exchange(state_, std::move(reopened));
    State& fresh = *state_;
    // The old picture's memory stays where the screen looks for it.
    std::swap(fresh.picture, old->picture);
    fresh.out_width = old->out_width;
    fresh.out_height = old->out_height;
    // Sound decoder, resampler and sound count move over, so the sound goes on without a gap or a
    // repeat.
    std::swap(fresh.audio, old->audio);
    std::swap(fresh.resampler, old->resampler);
    std::swap(fresh.audio_frames_decoded, old->audio_frames_decoded);
    fresh.samples = std::move(old->samples);
    fresh.warning = old->warning;
    // Sound packets pass by while it reads again.
    AVCodecContext* sound = fresh.audio;
    fresh.audio = nullptr;
    // Only the current picture and those queued after it are kept.
    const size_t keep = old->pictures.size() + 1;
    // Reads as many packets as the old state had, or to the end when the old one had reached it.
    while (!fresh.input_done && (fresh.packets_read < old->packets_read || old->input_done)) {
        fresh.read_one();
        // keep is the old queue plus one: the extra front picture is the one the old state was
        // showing.
        while (fresh.pictures.size() > keep) {
            av_frame_free(&fresh.pictures.front().frame);
            fresh.pictures.pop_front();
        }
    }
    fresh.audio = sound;
    fresh.audio_flushed = old->audio_flushed;
    // The counts differ when the second reading made a different number of pictures; the result is
    // still used.
    if (fresh.pictures_made != old->pictures_made)
        fresh.warn("the pictures came out differently when read again");
    AVFrame* current = nullptr;
    // When more pictures remain than the old queue held, the front one is the current picture,
    // made now.
    if (fresh.pictures.size() > old->pictures.size()) {
        current = fresh.pictures.front().frame;
        fresh.pictures.pop_front();
    }
    // Converted only when the old state was showing a picture; its time is kept rather than the
    // re-read one.
    if (current && old->has_picture) {
        fresh.convert(current);
        fresh.has_picture = true;
        fresh.picture_ms = old->picture_ms;
    }
    av_frame_free(&current);
    return true;
}

// Brings a freshly opened decoder to a saved position by reading the same number of packets. The
// caller's picture memory is taken over when its size matches. False, with a warning, when the
// packets, end, queue or waiting sound differ from the saved ones.
bool FfmpegDecoder::catch_up(const MoviePosition& at, std::vector<uint8_t>& picture_memory)
{
    State& s = *state_;
    if (!s.format)
        return false;
    if (picture_memory.size() == s.picture.size())
        std::swap(s.picture, picture_memory);
    while (!s.input_done && (s.packets_read < at.packets_read || at.input_done))
        s.read_one();
    while (s.pictures.size() > at.pictures_queued) {
        av_frame_free(&s.pictures.front().frame);
        s.pictures.pop_front();
    }
    s.has_picture = at.has_picture;
    s.picture_ms = at.picture_ms;
    const size_t waiting = std::min(s.samples.size(), at.sound_frames_waiting * 2);
    // Only the last sound_frames_waiting frames are kept. Example: 3000 values with 1000 frames
    // waiting keeps the last 2000.
    s.samples.erase(s.samples.begin(), s.samples.end() - static_cast<std::ptrdiff_t>(waiting));
    if (s.packets_read != at.packets_read || s.input_done != at.input_done || s.pictures.size() != at.pictures_queued ||
        waiting != at.sound_frames_waiting * 2) {
        s.warn("the movie came out differently when read again");
        return false;
    }
    return true;
}

int FfmpegDecoder::output_width() const { return state_->out_width; }
int FfmpegDecoder::output_height() const { return state_->out_height; }
int FfmpegDecoder::output_stride() const { return state_->stride(); }

// Without an opened container there is nothing to read, so nothing changes.
bool FfmpegDecoder::advance_to(int64_t ms)
{
    if (!state_->format)
        return false;
    return state_->advance_to(ms);
}

const std::vector<uint8_t>& FfmpegDecoder::picture() const { return state_->picture; }
bool FfmpegDecoder::has_picture() const { return state_->has_picture; }

// Hands over every waiting sample, appended to `out`, and returns their count in stereo frames.
size_t FfmpegDecoder::audio_take(std::vector<int16_t>& out)
{
    const size_t frames = state_->samples.size() / 2;
    out.insert(out.end(), state_->samples.begin(), state_->samples.end());
    state_->samples.clear();
    return frames;
}

int64_t FfmpegDecoder::audio_decoded_ms() const { return state_->audio_ms(); }

// A decoder that opened nothing counts as ended, so callers do not wait on it.
bool FfmpegDecoder::ended_at(int64_t ms) const { return !state_->format || state_->ended_at(ms); }

const std::string& FfmpegDecoder::warning() const { return state_->warning; }

std::unique_ptr<MovieDecoderBackend> ffmpeg_decoder_make() { return std::make_unique<FfmpegDecoder>(); }

}  // namespace r72
