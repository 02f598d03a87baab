/*
 * Writes a movie file from BGR24 pictures and interleaved 16-bit stereo sound with the media
 * libraries. open picks the container from the file name; .mpg and .mpeg force an MPEG container
 * with MPEG-1 pictures and MP2 sound, while other names try the container's own codec first.
 * add_picture converts and encodes one picture per frame of the rate; add_sound buffers sound
 * until whole codec frames are ready. finish pads the last sound frame with silence, flushes both
 * encoders and writes the trailer. Calls before a successful open or after finish return false;
 * the first error is kept.
 */
#include "movie/media_module.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace r72 {

namespace {

// The libraries' own messages stay quiet: what goes wrong comes back as
// an error or a warning of ours.
void quiet_library_logs() { av_log_set_level(AV_LOG_FATAL); }

// Fills a zeroed buffer, so the returned text always ends inside it.
std::string av_error_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Compares the text after the last dot, lowercased, so "Clip.MPG" matches "mpg"; a name without a
// dot matches nothing.
bool has_extension(const std::string& path, std::initializer_list<const char*> extensions)
{
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* candidate : extensions)
        if (ext == candidate)
            return true;
    return false;
}

// The first encoder of the list that the libraries have and the container
// takes.
const AVCodec* pick_encoder(const AVOutputFormat* container, std::initializer_list<AVCodecID> ids)
{
    for (AVCodecID id : ids) {
        if (id == AV_CODEC_ID_NONE)
            continue;
        const AVCodec* codec = avcodec_find_encoder(id);
        if (codec && avformat_query_codec(container, id, FF_COMPLIANCE_NORMAL) == 1)
            return codec;
    }
    return nullptr;
}

}  // namespace

// The encoder on the media libraries, behind MovieEncoder.
class FfmpegEncoder final : public MovieEncoderBackend {
public:
    FfmpegEncoder();
    ~FfmpegEncoder() override;

    bool open(const std::string& path, const MovieFormat& format, std::string& error) override;
    bool add_picture(const FrameView& frame) override;
    bool add_sound(const int16_t* samples, size_t frames) override;
    bool finish() override;
    const std::string& error() const override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// One output file. ~State closes whatever open managed to make, so every failure path only
// returns.
struct FfmpegEncoder::State {
    MovieFormat format;
    AVFormatContext* output = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    // Pictures encoded so far, which is also the next picture's pts in one-frame time units.
    int64_t next_picture = 0;
    // Sound frames encoded so far, the next pts in units of 1/movie_audio_rate.
    int64_t next_sample = 0;
    int audio_frame_size = 1024;
    // Interleaved samples, two per frame, fewer than one codec frame after each add_sound.
    std::vector<int16_t> pending;  // sound not yet a whole codec frame
    bool header_written = false;
    bool finished = false;
    std::string error;

    // A file left without finish still gets its trailer. The file is closed only for containers
    // that use one.
    ~State()
    {
        if (header_written && !finished)
            av_write_trailer(output);
        av_packet_free(&packet);
        av_frame_free(&picture);
        av_frame_free(&sound);
        sws_freeContext(scaler);
        swr_free(&resampler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (output) {
            if (!(output->oformat->flags & AVFMT_NOFILE))
                avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }

    // Keeps the first error and returns false, so callers can return its result directly.
    bool fail(const std::string& text)
    {
        if (error.empty())
            error = text;
        return false;
    }

    // The time base is the inverse of the rate, so pts steps by one per picture. Example:
    // 30000/1001 gives 1001/30000.
    bool open_video(bool era_codecs)
    {
        const AVCodec* codec = era_codecs ? pick_encoder(output->oformat, {AV_CODEC_ID_MPEG1VIDEO})
                                          : pick_encoder(output->oformat, {output->oformat->video_codec,
                                                                           AV_CODEC_ID_H264, AV_CODEC_ID_MPEG4,
                                                                           AV_CODEC_ID_MPEG1VIDEO});
        if (!codec)
            return fail("no picture encoder for this container");
        video = avcodec_alloc_context3(codec);
        video_stream = avformat_new_stream(output, nullptr);
        if (!video || !video_stream)
            return fail("out of memory");
        video->width = format.width;
        video->height = format.height;
        video->time_base = AVRational{format.rate_den, format.rate_num};
        video->framerate = AVRational{format.rate_num, format.rate_den};
        video->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        // A key picture every 12, and no B-frames, so packets leave in picture order.
        video->gop_size = 12;
        video->max_b_frames = 0;
        video->thread_count = 1;
        if (codec->id == AV_CODEC_ID_H264)
            av_opt_set(video->priv_data, "preset", "veryfast", 0);
        else
            video->bit_rate = std::max<int64_t>(1'000'000, int64_t{format.width} * format.height * 12);
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int result = avcodec_open2(video, codec, nullptr);
        if (result < 0)
            return fail("cannot open the picture encoder: " + av_error_text(result));
        // Copied after the encoder opens, so the stream gets the header data the encoder made.
        avcodec_parameters_from_context(video_stream->codecpar, video);
        video_stream->time_base = video->time_base;
        picture = av_frame_alloc();
        if (!picture)
            return fail("out of memory");
        picture->format = video->pix_fmt;
        picture->width = video->width;
        picture->height = video->height;
        if (av_frame_get_buffer(picture, 0) < 0)
            return fail("out of memory");
        return true;
    }

    // Sound always goes in stereo at movie_audio_rate, in the first sample format the codec lists.
    bool open_audio(bool era_codecs)
    {
        const AVCodec* codec = era_codecs ? pick_encoder(output->oformat, {AV_CODEC_ID_MP2})
                                          : pick_encoder(output->oformat, {output->oformat->audio_codec,
                                                                           AV_CODEC_ID_VORBIS, AV_CODEC_ID_AAC,
                                                                           AV_CODEC_ID_MP2, AV_CODEC_ID_PCM_S16LE});
        if (!codec)
            return fail("no sound encoder for this container");
        audio = avcodec_alloc_context3(codec);
        audio_stream = avformat_new_stream(output, nullptr);
        if (!audio || !audio_stream)
            return fail("out of memory");
        audio->sample_rate = movie_audio_rate;
        audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&audio->ch_layout, &stereo);
        audio->bit_rate = 192'000;
        audio->time_base = AVRational{1, movie_audio_rate};
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int result = avcodec_open2(audio, codec, nullptr);
        if (result < 0)
            return fail("cannot open the sound encoder: " + av_error_text(result));
        avcodec_parameters_from_context(audio_stream->codecpar, audio);
        audio_stream->time_base = audio->time_base;
        const bool any_size = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || audio->frame_size <= 0;
        // Codecs that accept any frame size, or report none, get 1024 frames per encoded frame.
        audio_frame_size = any_size ? 1024 : audio->frame_size;
        // Only the sample format and layout change; input and output rates are the same.
        if (swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, movie_audio_rate, &stereo,
                                AV_SAMPLE_FMT_S16, movie_audio_rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0)
            return fail("cannot convert the sound");
        sound = av_frame_alloc();
        if (!sound)
            return fail("out of memory");
        sound->format = audio->sample_fmt;
        av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
        sound->sample_rate = movie_audio_rate;
        sound->nb_samples = audio_frame_size;
        if (av_frame_get_buffer(sound, 0) < 0)
            return fail("out of memory");
        return true;
    }

    // Takes every packet the encoder has ready until it wants more input or has ended, moves its
    // stamps into the stream's time base and hands it to the interleaving writer.
    bool drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;) {
            const int result = avcodec_receive_packet(codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return fail("encoding failed: " + av_error_text(result));
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(output, packet);
            if (written < 0)
                return fail("writing failed: " + av_error_text(written));
        }
    }

    // A null frame flushes the encoder; EOF from the send means it was already flushed.
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        const int result = avcodec_send_frame(codec, frame);
        if (result < 0 && result != AVERROR_EOF)
            return fail("encoding failed: " + av_error_text(result));
        return drain(codec, stream);
    }

    // The frame is made writable because the encoder may still hold the previous buffer. Its pts
    // is the running sample count; a conversion that yields nothing encodes nothing.
    bool encode_sound_frame(const int16_t* samples, int frames)
    {
        if (av_frame_make_writable(sound) < 0)
            return fail("out of memory");
        const uint8_t* in = reinterpret_cast<const uint8_t*>(samples);
        const int got = swr_convert(resampler, sound->data, audio_frame_size, &in, frames);
        if (got < 0)
            return fail("cannot convert the sound");
        sound->nb_samples = got;
        sound->pts = next_sample;
        next_sample += got;
        return got == 0 || encode(audio, audio_stream, sound);
    }
};

FfmpegEncoder::FfmpegEncoder() : state_(std::make_unique<State>()) {}
FfmpegEncoder::~FfmpegEncoder() = default;

bool FfmpegEncoder::open(const std::string& path, const MovieFormat& format, std::string& error)
{
    quiet_library_logs();
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.format = format;
    // Sizes are made even and at least 2. Example: 641x481 becomes 640x480, and a width of 1
    // becomes 2.
    s.format.width = std::max(2, format.width & ~1);
    s.format.height = std::max(2, format.height & ~1);
    const bool era_codecs = has_extension(path, {"mpg", "mpeg"});
    const int made = avformat_alloc_output_context2(&s.output, nullptr, era_codecs ? "mpeg" : nullptr, path.c_str());
    if (made < 0 || !s.output) {
        error = "no container for this file name";
        return false;
    }
    s.packet = av_packet_alloc();
    // Sound is set up only when the format asks for it; add_sound later refuses when it was not.
    if (!s.packet || !s.open_video(era_codecs) || (format.audio && !s.open_audio(era_codecs))) {
        error = s.error;
        return false;
    }
    // Containers flagged AVFMT_NOFILE write without a file of their own.
    if (!(s.output->oformat->flags & AVFMT_NOFILE)) {
        const int result = avio_open(&s.output->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (result < 0) {
            error = "cannot write: " + av_error_text(result);
            return false;
        }
    }
    const int result = avformat_write_header(s.output, nullptr);
    if (result < 0) {
        error = "cannot write the header: " + av_error_text(result);
        return false;
    }
    s.header_written = true;
    return true;
}

// Each picture gets the next frame number as pts, whatever the caller's clock says. The cached
// scaler is remade when the incoming size changes; pixels are read with the caller's stride.
bool FfmpegEncoder::add_picture(const FrameView& frame)
{
    State& s = *state_;
    if (!s.header_written || s.finished || !frame.pixels)
        return false;
    s.scaler = sws_getCachedContext(s.scaler, frame.width, frame.height, AV_PIX_FMT_BGR24, s.video->width,
                                    s.video->height, s.video->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler || av_frame_make_writable(s.picture) < 0)
        return s.fail("cannot convert the pictures");
    const uint8_t* planes[4] = {frame.pixels, nullptr, nullptr, nullptr};
    const int strides[4] = {frame.stride, 0, 0, 0};
    sws_scale(s.scaler, planes, strides, 0, frame.height, s.picture->data, s.picture->linesize);
    s.picture->pts = s.next_picture++;
    return s.encode(s.video, s.video_stream, s.picture);
}

// Whole codec frames are encoded at once and the remainder waits. Example: frame size 1152 and
// 2000 frames added encodes one frame and keeps 848.
bool FfmpegEncoder::add_sound(const int16_t* samples, size_t frames)
{
    State& s = *state_;
    if (!s.header_written || s.finished || !s.audio)
        return false;
    s.pending.insert(s.pending.end(), samples, samples + frames * 2);
    const size_t chunk = static_cast<size_t>(s.audio_frame_size) * 2;
    size_t used = 0;
    while (s.pending.size() - used >= chunk) {
        if (!s.encode_sound_frame(s.pending.data() + used, s.audio_frame_size))
            return false;
        used += chunk;
    }
    s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}

// Sound is flushed before pictures, then the trailer. finished is set even when something failed,
// so ~State does not write the trailer a second time.
bool FfmpegEncoder::finish()
{
    State& s = *state_;
    if (!s.header_written || s.finished)
        return false;
    bool ok = true;
    if (s.audio) {
        // The last part frame is filled with silence up to a whole frame.
        if (!s.pending.empty()) {
            // The added values are zeros. Example: 848 waiting frames with frame size 1152 get 304
            // frames of silence.
            s.pending.resize(static_cast<size_t>(s.audio_frame_size) * 2, 0);
            ok = s.encode_sound_frame(s.pending.data(), s.audio_frame_size) && ok;
            s.pending.clear();
        }
        ok = s.encode(s.audio, s.audio_stream, nullptr) && ok;
    }
    ok = s.encode(s.video, s.video_stream, nullptr) && ok;
    const int trailer = av_write_trailer(s.output);
    s.finished = true;
    if (trailer < 0)
        ok = s.fail("cannot finish the file: " + av_error_text(trailer));
    return ok;
}

const std::string& FfmpegEncoder::error() const { return state_->error; }

std::unique_ptr<MovieEncoderBackend> ffmpeg_encoder_make() { return std::make_unique<FfmpegEncoder>(); }

}  // namespace r72
