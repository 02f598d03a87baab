#include "audio/ogg_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "resource/file_layer.h"

namespace r72 {

namespace {

// PCM floats taken per decode call.
constexpr int take_samples = 2048;

}  // namespace

int16_t vorbis_sample(float x)
{
    const float scaled = std::trunc(x * 32767.0f);
    if (!(scaled > -32768.0f))  // NaN too
        return scaled > 0 ? 32767 : -32768;
    return static_cast<int16_t>(std::min(scaled, 32767.0f));
}

// The bytes libvorbisfile reads: memory, or a file of the file layer
// (kept open for the stream's life; an archive member is a window of its
// archive from `start`).
struct OggStream::Source {
    std::vector<uint8_t> bytes;
    FileStream* file = nullptr;
    long start = 0;
    size_t size = 0;
    size_t position = 0;

    ~Source()
    {
        if (file)
            file_close(file);
    }

    size_t read(void* out, size_t length)
    {
        length = std::min(length, size - std::min(position, size));
        if (length == 0)
            return 0;
        size_t got = 0;
        if (file) {
            if (file_seek(file, start + static_cast<long>(position), SEEK_SET) != 0)
                return 0;
            got = file_read(out, 1, length, file);
        } else {
            std::memcpy(out, bytes.data() + position, length);
            got = length;
        }
        position += got;
        return got;
    }

    int seek(ogg_int64_t offset, int whence)
    {
        ogg_int64_t base = whence == SEEK_CUR ? static_cast<ogg_int64_t>(position)
                         : whence == SEEK_END ? static_cast<ogg_int64_t>(size)
                                              : 0;
        const ogg_int64_t target = base + offset;
        if (target < 0 || target > static_cast<ogg_int64_t>(size))
            return -1;
        position = static_cast<size_t>(target);
        return 0;
    }
};

namespace {

size_t read_callback(void* out, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    return static_cast<OggStream::Source*>(source)->read(out, size * count) / size;
}

int seek_callback(void* source, ogg_int64_t offset, int whence)
{
    return static_cast<OggStream::Source*>(source)->seek(offset, whence);
}

long tell_callback(void* source) { return static_cast<long>(static_cast<OggStream::Source*>(source)->position); }

const ov_callbacks callbacks = {read_callback, seek_callback, nullptr, tell_callback};

const char* vorbis_error(int code)
{
    switch (code) {
    case OV_ENOTVORBIS: return "not Ogg Vorbis";
    case OV_EREAD: return "a read failed";
    case OV_EVERSION: return "an unknown Vorbis version";
    case OV_EBADHEADER: return "a bad Vorbis header";
    case OV_EFAULT: return "a decoder fault";
    default: return "a damaged Ogg Vorbis stream";
    }
}

// Appends the floats of one decode as interleaved 16-bit samples.
void append(std::vector<uint8_t>& out, float** pcm, long frames, int channels)
{
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(frames) * channels * 2);
    uint8_t* p = out.data() + at;
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const int16_t value = vorbis_sample(pcm[c][i]);
            *p++ = static_cast<uint8_t>(value);
            *p++ = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
        }
}

}  // namespace

struct OggStream::Decoder {
    OggVorbis_File file{};
    bool open = false;
    ~Decoder()
    {
        if (open)
            ov_clear(&file);
    }
};

bool OggStream::start(std::string& error)
{
    decoder_ = std::make_unique<Decoder>();
    source_->position = 0;
    const int result = ov_open_callbacks(source_.get(), &decoder_->file, nullptr, 0, callbacks);
    if (result != 0) {
        error = vorbis_error(result);
        return false;
    }
    decoder_->open = true;
    const vorbis_info* info = ov_info(&decoder_->file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1000 || info->rate > 384000) {
        error = "an Ogg Vorbis stream the engine cannot play (channels or rate)";
        return false;
    }
    format_ = SoundFormat::pcm(info->channels, static_cast<uint32_t>(info->rate), 16);
    return true;
}

// The first pass too starts from the seek to sample 0, as every pass after
// a restart does (the seek starts the decoder afresh): all passes then
// decode in the same steps, the same samples as ever. (Without it, a
// damaged stream is decoded from where the opening left it.) The seek waits
// for the first decode, which an unheard stream replaying counted steps
// never makes (the decoder's set-up: 8M instructions per opening).
void OggStream::position_decoder()
{
    if (positioned_)
        return;
    positioned_ = true;
    ov_pcm_seek(&decoder_->file, 0);
}

std::unique_ptr<OggStream> OggStream::open(std::string_view name, bool loop, std::string& error)
{
    FileStream* file = file_open_quiet(name);
    if (!file) {
        error = "cannot open " + std::string(name);
        return nullptr;
    }
    auto source = std::make_unique<Source>();
    source->file = file;
    source->start = file_tell(file);
    source->size = static_cast<size_t>(std::max(file_size(), 0));
    std::unique_ptr<OggStream> stream(new OggStream);
    stream->source_ = std::move(source);
    stream->loop_ = loop;
    if (!stream->start(error))
        return nullptr;
    return stream;
}

std::unique_ptr<OggStream> OggStream::open_memory(std::vector<uint8_t> bytes, bool loop, std::string& error)
{
    auto source = std::make_unique<Source>();
    source->size = bytes.size();
    source->bytes = std::move(bytes);
    std::unique_ptr<OggStream> stream(new OggStream);
    stream->source_ = std::move(source);
    stream->loop_ = loop;
    if (!stream->start(error))
        return nullptr;
    return stream;
}

OggStream::~OggStream() = default;

namespace {

// The frame counts of a whole pass over Ogg data (every pass decodes in
// the same steps: see OggStream::start), by the data's key.
struct CountedPass {
    std::vector<long> frames;
    bool complete = false;
};

std::mutex counted_mutex;

std::map<uint64_t, CountedPass>& counted_passes()
{
    static std::map<uint64_t, CountedPass> passes;
    return passes;
}

// FNV-1a over the bytes and their length.
uint64_t contents_key(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 14695981039346656037ull ^ bytes.size();
    for (uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// libogg's and libvorbis's states for a reading of the packets' headers.
struct PacketReader {
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    vorbis_info info{};
    vorbis_comment comment{};
    bool stream_ready = false;

    PacketReader()
    {
        ogg_sync_init(&sync);
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~PacketReader()
    {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        if (stream_ready)
            ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
};

// The frames libvorbis makes ready as packets come, counted as its
// vorbis_synthesis_blockin counts them (overlapping halves of the blocks,
// the first block giving none, the end and the beginning of the stream
// cut to the granule positions), without the samples.
class ReadyFrames {
public:
    explicit ReadyFrames(long long_block) : half_long_(long_block / 2), center_(long_block / 2) {}

    void add(long block, int64_t sequence, int64_t granule, bool last)
    {
        const long previous = block_;
        block_ = block;
        if (sequence_ == -1 || sequence_ + 1 != sequence) {
            granule_ = -1;
            count_ = -1;
        }
        sequence_ = sequence;
        const long this_center = center_ ? half_long_ : 0;
        const long previous_center = center_ ? 0 : half_long_;
        center_ = center_ ? 0 : half_long_;
        if (returned_ == -1) {
            returned_ = current_ = this_center;
        } else {
            returned_ = previous_center;
            current_ = previous_center + previous / 4 + block / 4;
        }
        count_ = count_ == -1 ? 0 : count_ + previous / 4 + block / 4;
        if (granule_ == -1) {
            if (granule == -1)
                return;
            granule_ = granule;
            if (count_ <= granule)
                return;
            const int64_t extra = count_ - granule;
            if (last)
                current_ -= static_cast<long>(std::min<int64_t>(extra, current_ - returned_));
            else
                returned_ = static_cast<long>(std::min<int64_t>(returned_ + extra, current_));
            return;
        }
        granule_ += previous / 4 + block / 4;
        if (granule == -1 || granule_ == granule)
            return;
        if (granule_ > granule && last)
            current_ -= static_cast<long>(std::min<int64_t>(granule_ - granule, current_ - returned_));
        granule_ = granule;
    }

    long ready() const { return returned_ > -1 && returned_ < current_ ? current_ - returned_ : 0; }
    void take(long frames) { returned_ += frames; }

private:
    long half_long_;
    long center_;
    long block_ = 0;
    long returned_ = -1;
    long current_ = 0;
    int64_t sequence_ = -1;
    int64_t granule_ = -1;
    int64_t count_ = -1;
};

}  // namespace

std::optional<std::vector<long>> ogg_pass_steps(std::span<const uint8_t> file, int channels, uint32_t rate)
{
    PacketReader r;
    char* buffer = file.empty() ? nullptr : ogg_sync_buffer(&r.sync, static_cast<long>(file.size()));
    if (!buffer)
        return std::nullopt;
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&r.sync, static_cast<long>(file.size()));
    const long limit = take_samples / channels;
    std::vector<long> steps;
    std::optional<ReadyFrames> frames;
    int headers = 0;
    bool ended = false;
    ogg_page page;
    for (;;) {
        const int found = ogg_sync_pageout(&r.sync, &page);
        if (found == 0)
            break;
        // Lost sync, a page after the end, or another logical stream: the
        // decode reads those its own way.
        if (found < 0 || ended)
            return std::nullopt;
        if (!r.stream_ready) {
            ogg_stream_init(&r.stream, ogg_page_serialno(&page));
            r.stream_ready = true;
        }
        if (ogg_stream_pagein(&r.stream, &page) != 0)
            return std::nullopt;
        ended = ogg_page_eos(&page) != 0;
        ogg_packet packet;
        for (int got; (got = ogg_stream_packetout(&r.stream, &packet)) != 0;) {
            if (got < 0)
                return std::nullopt;  // a hole
            if (headers < 3) {
                if (vorbis_synthesis_headerin(&r.info, &r.comment, &packet) != 0)
                    return std::nullopt;
                if (++headers < 3)
                    continue;
                if (r.info.channels != channels || static_cast<uint32_t>(r.info.rate) != rate)
                    return std::nullopt;
                frames.emplace(vorbis_info_blocksize(&r.info, 1));
                continue;
            }
            // Too short to hold a long block's window flags, which the
            // decode would also read.
            if (packet.bytes < 2)
                return std::nullopt;
            const long block = vorbis_packet_blocksize(&r.info, &packet);
            // A packet that is not audio is passed over, as the decode does.
            if (block <= 0)
                continue;
            frames->add(block, packet.packetno, packet.granulepos, packet.e_o_s != 0);
            // One decode step takes what is ready, at most `limit` frames.
            for (long ready; (ready = frames->ready()) > 0;) {
                const long step = std::min(ready, limit);
                steps.push_back(step);
                frames->take(step);
            }
        }
    }
    if (!frames)
        return std::nullopt;
    return steps;
}

void OggStream::set_heard(bool heard)
{
    heard_ = heard;
    if (heard)
        return;
    std::vector<uint8_t> bytes(source_->size);
    const size_t position = source_->position;
    source_->position = 0;
    bytes.resize(source_->read(bytes.data(), bytes.size()));
    source_->position = position;
    key_ = contents_key(bytes);
    {
        // The first pass too is only counted, from the packets: the sample
        // game's unheard play-through 972M -> 908M instructions (callgrind).
        std::lock_guard lock(counted_mutex);
        CountedPass& counted = counted_passes()[key_];
        if (!counted.complete)
            if (std::optional<std::vector<long>> steps = ogg_pass_steps(bytes, format_.channels, format_.rate)) {
                counted.frames = std::move(*steps);
                counted.complete = true;
            }
    }
    begin_pass();
}

// Unheard, a pass already counted is replayed; otherwise it is decoded and
// counted.
void OggStream::begin_pass()
{
    pass_frames_.clear();
    replay_at_ = 0;
    std::lock_guard lock(counted_mutex);
    const CountedPass& counted = counted_passes()[key_];
    replaying_ = counted.complete;
    counting_ = !replaying_;
    if (replaying_)
        pass_frames_ = counted.frames;
}

// One decode: the frames it gave, 0 at the end of the data (or at a
// chained stream in another format), negative when the stream is damaged.
long OggStream::decode_step(float**& pcm)
{
    if (replaying_)
        return replay_at_ < pass_frames_.size() ? pass_frames_[replay_at_++] : 0;
    position_decoder();
    for (;;) {
        int link = 0;
        long frames = ov_read_float(&decoder_->file, &pcm, take_samples / format_.channels, &link);
        if (frames == OV_HOLE)
            continue;
        if (frames < 0) {
            counting_ = false;
            return frames;
        }
        const vorbis_info* info = frames > 0 ? ov_info(&decoder_->file, link) : nullptr;
        if (!info || info->channels != format_.channels || static_cast<uint32_t>(info->rate) != format_.rate)
            frames = 0;
        if (counting_ && frames > 0)
            pass_frames_.push_back(frames);
        if (counting_ && frames == 0) {
            std::lock_guard lock(counted_mutex);
            CountedPass& counted = counted_passes()[key_];
            counted.frames = pass_frames_;
            counted.complete = true;
            counting_ = false;
        }
        return frames;
    }
}

// Back to sample 0 for the next pass of a looping stream.
bool OggStream::restart()
{
    if (!heard_) {
        // Unheard, a pass decoded once is only counted again: with the
        // silence below, the sample game's play-through spends ~6x fewer
        // instructions on its Ogg music (421M -> 72M).
        begin_pass();
        if (replaying_)
            return true;
    }
    positioned_ = true;
    if (ov_pcm_seek(&decoder_->file, 0) == 0 || ov_raw_seek(&decoder_->file, 0) == 0)
        return true;
    counting_ = false;
    return false;
}

std::vector<uint8_t> OggStream::next_block(size_t wanted)
{
    std::vector<uint8_t> out;
    const size_t length = take_block(wanted, &out);
    // Silence where nothing was decoded (unheard, or a decode error).
    out.resize(length);
    return out;
}

size_t OggStream::skip_block(size_t wanted) { return take_block(wanted, nullptr); }

// The length of the next block, its samples appended to `out` when heard.
size_t OggStream::take_block(size_t wanted, std::vector<uint8_t>* out)
{
    if (ended_ && !loop_)
        return wanted;
    if (out && heard_)
        out->reserve(wanted + take_samples * 4);
    const int channels = format_.channels;
    size_t length = 0;
    bool restarted_empty = false;
    while (length < wanted) {
        float** pcm = nullptr;
        const long frames = decode_step(pcm);
        if (frames < 0) {
            failed_ = true;
            if (out)
                out->clear();
            return wanted;
        }
        if (frames > 0) {
            // Unheard, silence of the same length (~15% of the decode's
            // instructions saved).
            if (out && heard_)
                append(*out, pcm, frames, channels);
            length += static_cast<size_t>(frames) * channels * 2;
            restarted_empty = false;
            continue;
        }
        // The end of the data (or a chained stream in another format).
        ended_ = true;
        if (!loop_ || restarted_empty)
            break;
        restarted_empty = length == 0;
        if (!restart()) {
            if (out)
                out->clear();
            return wanted;
        }
    }
    return length;
}

bool ogg_decode(std::span<const uint8_t> file, DecodedSound& out, std::string& error, bool silent)
{
    auto stream = OggStream::open_memory(std::vector<uint8_t>(file.begin(), file.end()), false, error);
    if (!stream)
        return false;
    if (silent)
        stream->set_heard(false);
    out.format = stream->format();
    out.data.clear();
    constexpr size_t step = 131072;
    size_t length = 0;
    while (!stream->ended()) {
        if (silent) {
            length += stream->skip_block(step);
        } else {
            std::vector<uint8_t> block = stream->next_block(step);
            out.data.insert(out.data.end(), block.begin(), block.end());
        }
        if (stream->failed()) {
            error = "a damaged Ogg Vorbis stream";
            return false;
        }
    }
    if (silent)
        out.data.resize(length);
    return true;
}

}  // namespace r72
