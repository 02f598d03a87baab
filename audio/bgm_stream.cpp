/*
 * Streams music from a WAV file (PCM or ADPCM) or an Ogg Vorbis file into a looping ring buffer of
 * `bgm_ring_bytes` on the mixer's music channel. All state sits in the single `stream`.
 * `bgm_stream_service_start` must run before `bgm_stream_start`, which opens the source, creates
 * the ring filled with silence, pre-fills it and registers an idle callback. `bgm_stream_refill`
 * writes one block behind the play cursor whenever enough room is free, and `bgm_stream_pump`
 * repeats it. `guard` keeps the idle callback and the pump from refilling inside each other.
 */
#include "audio/bgm_stream.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/adpcm.h"
#include "audio/ogg_file.h"
#include "audio/sound_debug.h"
#include "audio/sound_output.h"
#include "audio/wav_file.h"
#include "host/engine_exit.h"
#include "host/io_busy.h"
#include "host/message_pump.h"
#include "host/platform.h"
#include "host/timer.h"
#include "resource/file_layer.h"

namespace r72 {

namespace {

// How much of a WAV file is read to find its chunks.
constexpr size_t wav_head_bytes = 65536;

// The file is reopened by name for every block. `position` counts bytes of the data chunk already
// taken.
struct WavSource {
    std::string name;
    SoundFormat format;
    long data_offset = 0;  // in the underlying file
    size_t data_length = 0;
    size_t position = 0;
};

// `read_size` is the bytes taken from the source per block, and `block_size` is the bytes written
// to the ring per block. They are equal for PCM and Ogg, and four times apart for ADPCM. `ended`
// is set when the WAV data wrapped back to its start.
struct StreamState {
    bool service_on = false;
    bool running = false;
    bool loop = false;
    int32_t volume = 0;
    std::string path;
    SoundBuffer* ring = nullptr;
    size_t write_position = 0;
    SoundFormat ring_format;
    size_t read_size = 0;
    size_t block_size = 0;
    bool ended = false;
    std::unique_ptr<WavSource> wav;
    std::unique_ptr<OggStream> ogg;
    uint32_t last_refill = 0;
};

StreamState stream;
// 1 while a refill runs; `exchange` lets a nested caller see it and skip.
std::atomic<int> guard{0};

// 8-bit PCM is unsigned, so its silence is the midpoint 0x80; 16-bit silence is 0.
uint8_t silence_byte(const SoundFormat& format) { return format.bits == 8 ? 0x80 : 0; }

std::vector<uint8_t> silence_block() { return std::vector<uint8_t>(stream.block_size, silence_byte(stream.ring_format)); }

// A unit of 0 leaves the value as it is; round_down(1000, 6) is 996.
size_t round_down(size_t value, size_t unit) { return unit ? value / unit * unit : value; }

// The extension after the first dot, lower case.
std::string extension_of(std::string_view name)
{
    // Cut at the first dot, so "a.b.wav" gives "b.wav", which `bgm_stream_start` refuses.
    const size_t dot = name.find('.');
    std::string extension(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Reads up to 64 KiB to find the chunks; if that fails and the file is longer, it rereads the
// whole file and tries again.
bool open_wav(std::string_view name)
{
    FileStream* file = file_open_quiet(name);
    if (!file) {
        sound_debug("the music stream cannot open %.*s", static_cast<int>(name.size()), name.data());
        return false;
    }
    const long start = file_tell(file);
    const size_t size = static_cast<size_t>(std::max(file_size(), 0));
    std::vector<uint8_t> head(std::min(size, wav_head_bytes));
    head.resize(file_read(head.data(), 1, head.size(), file));
    WavLayout layout;
    std::string error;
    bool found = wav_layout(head, layout, error);
    if (!found && head.size() < size) {
        head.resize(size);
        file_seek(file, start, SEEK_SET);
        head.resize(file_read(head.data(), 1, size, file));
        found = wav_layout(head, layout, error);
    }
    file_close(file);
    if (!found) {
        sound_debug("%.*s: %s", static_cast<int>(name.size()), name.data(), error.c_str());
        return false;
    }
    auto wav = std::make_unique<WavSource>();
    wav->name = name;
    wav->format = layout.format;
    // Offsets are made absolute in the underlying file by adding the position the open stream
    // started at.
    wav->data_offset = start + static_cast<long>(layout.data_offset);
    // Clamped to the bytes actually present after the data offset, then cut to whole blocks.
    wav->data_length = round_down(std::min(layout.data_length, size - std::min(size, layout.data_offset)),
                                  layout.format.block_align);
    if (layout.format.tag == wave_format_pcm) {
        stream.read_size = stream.block_size = round_down(bgm_pcm_read_size, layout.format.block_align);
        stream.ring_format = SoundFormat::pcm(layout.format.channels, layout.format.rate, layout.format.bits);
    } else {
        stream.read_size = round_down(bgm_compressed_read_size, layout.format.block_align);
        stream.block_size = 4 * stream.read_size;
        stream.ring_format = SoundFormat::pcm(layout.format.channels, layout.format.rate, 16);
    }
    // Also refuses a block_align larger than the read size, which rounds the read size down to 0.
    if (wav->data_length < stream.read_size || stream.read_size == 0) {
        sound_debug("%.*s: too short for the music stream", static_cast<int>(name.size()), name.data());
        return false;
    }
    stream.wav = std::move(wav);
    return true;
}

bool open_ogg(std::string_view name)
{
    std::string error;
    stream.ogg = OggStream::open(name, stream.loop, error);
    if (!stream.ogg) {
        sound_debug("%.*s: %s", static_cast<int>(name.size()), name.data(), error.c_str());
        return false;
    }
    stream.ogg->set_heard(mixer().heard());
    stream.ring_format = stream.ogg->format();
    stream.read_size = stream.block_size = bgm_pcm_read_size;
    return true;
}

// The WAV source's next block, or nothing for an Ogg stream.
bool next_wav_block(std::vector<uint8_t>& block)
{
    // A failed open or an empty read gives a silence block without advancing `position`, so the
    // same bytes are tried again next time.
    WavSource* wav = stream.wav.get();
    if (!wav)
        return false;
    std::vector<uint8_t> bytes(std::min(stream.read_size, wav->data_length - wav->position));
    FileStream* file = file_open_quiet(wav->name);
    if (file) {
        file_seek(file, wav->data_offset + static_cast<long>(wav->position), SEEK_SET);
        bytes.resize(file_read(bytes.data(), 1, bytes.size(), file));
        file_close(file);
    } else {
        bytes.clear();
    }
    if (bytes.empty()) {
        block = silence_block();
        return true;
    }
    if (wav->format.tag == wave_format_pcm) {
        block = bytes;
        // A short final read is padded with silence up to the full block.
        block.resize(stream.block_size, silence_byte(stream.ring_format));
    } else {
        std::string error;
        // A block that fails to decode plays as silence, but the position still moves past it.
        if (!adpcm_decode(wav->format, bytes, block, error)) {
            sound_debug("%s: %s", wav->name.c_str(), error.c_str());
            block = silence_block();
        }
    }
    wav->position += bytes.size();
    // Rewinds for the next pass. `bgm_stream_refill` then writes only silence unless the stream
    // loops.
    if (wav->position >= wav->data_length) {
        wav->position = 0;
        stream.ended = true;
    }
    return true;
}

// The idle callback: it does nothing while a pump or another refill holds the guard, and it
// restores the previous value rather than 0.
void rate_limited_refill()
{
    const int previous = guard.exchange(1);
    if (previous == 0)
        bgm_stream_refill(4, true);
    guard = previous;
}

}  // namespace

// Returns 1 only when the sound output is closed; an already running service also answers 0.
int bgm_stream_service_start()
{
    if (stream.service_on)
        return 0;
    if (!ds_is_open())
        return 1;
    AddSystemEnd(bgm_stream_service_stop);
    stream.service_on = true;
    stream.running = false;
    stream.loop = false;
    stream.volume = 0;
    guard = 0;
    return 0;
}

void bgm_stream_service_stop()
{
    if (!stream.service_on)
        return;
    RemoveSystemEnd(bgm_stream_service_stop);
    bgm_stream_stop();
    stream.service_on = false;
}

bool bgm_stream_service_on() { return stream.service_on; }

// Returns 0 even when the file cannot be opened. No ring is made then, and refills return at once
// because `ring` is null.
int bgm_stream_start(std::string_view name, bool loop)
{
    if (!stream.service_on)
        return 1;
    bgm_stream_stop();
    stream.loop = loop;
    stream.path = std::string(name.substr(0, 259));
    stream.ended = false;
    const std::string extension = extension_of(name);
    bool opened = false;
    {
        IoBusy busy;
        if (extension == "wav")
            opened = open_wav(name);
        else if (extension == "ogg")
            opened = open_ogg(name);
        else
            sound_debug("the music stream plays .wav and .ogg files, not %s", stream.path.c_str());
    }
    if (opened) {
        const std::vector<uint8_t> silence(bgm_ring_bytes, silence_byte(stream.ring_format));
        stream.ring = sndbuf_create(silence.data(), silence.size(), stream.ring_format, MixerChannel::music);
        stream.write_position = 0;
    }
    stream.running = true;
    // Each call writes at most one block, and only while room for 4 is free, so up to six blocks
    // are queued before play starts.
    for (int i = 0; i < 6; ++i)
        bgm_stream_refill(4, false);
    AddIdolPorc(rate_limited_refill);
    sndbuf_set_volume(stream.ring, stream.volume);
    sndbuf_exclude_next();
    sndbuf_play(stream.ring, true);
    return 0;
}

int bgm_stream_stop()
{
    if (!stream.service_on || !stream.running)
        return 1;
    sndbuf_stop(stream.ring);
    sndbuf_free(stream.ring);
    stream.ring = nullptr;
    stream.ogg.reset();
    stream.wav.reset();
    RemoveIdolPorc(rate_limited_refill);
    stream.running = false;
    return 0;
}

bool bgm_stream_running() { return stream.running; }

void bgm_stream_set_volume(int32_t volume)
{
    if (!stream.service_on)
        return;
    stream.volume = volume;
    if (stream.running)
        sndbuf_set_volume(stream.ring, volume);
}

// `blocks` is the room demanded, not the count written. Free space runs from the write position
// forward to the play cursor, and equal positions count as a whole free ring. With cursor 1000 and
// write position 5000, free is ring size minus 4000. The call returns 1 when the write position
// moved.
int bgm_stream_refill(int blocks, bool rate_limited)
{
    if (!stream.running || !stream.ring)
        return 0;
    if (rate_limited) {
        const uint32_t now = host().clock->milliseconds();
        // Unsigned subtraction keeps the interval right across a clock wrap.
        if (now - stream.last_refill < bgm_refill_interval_ms)
            return 0;
        stream.last_refill = now;
    }
    const size_t cursor = mixer().buffer_position(stream.ring->voice);
    size_t free_space = (cursor + bgm_ring_bytes - stream.write_position) % bgm_ring_bytes;
    if (free_space == 0)
        free_space = bgm_ring_bytes;
    if (free_space < static_cast<size_t>(blocks) * stream.block_size)
        return 0;
    std::vector<uint8_t> block;
    size_t length = 0;
    // A finished WAV that does not loop keeps feeding silence, so the looping ring does not replay
    // stale sound.
    if (stream.ended && !stream.loop) {
        block = silence_block();
    } else {
        IoBusy busy;
        if (!next_wav_block(block)) {
            if (stream.ogg) {
                const bool failed_before = stream.ogg->failed();
                // Unheard, the ring holds nothing: the stream only moves on
                // by its block's length.
                if (mixer().heard())
                    block = stream.ogg->next_block(stream.block_size);
                else
                    length = stream.ogg->skip_block(stream.block_size);
                if (stream.ogg->failed() && !failed_before)
                    sound_debug("%s: a damaged Ogg Vorbis stream plays on as silence", stream.path.c_str());
            } else
                block = silence_block();
        }
    }
    if (!block.empty()) {
        length = block.size();
        mixer().buffer_write(stream.ring->voice, stream.write_position, block.data(), block.size());
    }
    stream.write_position = (stream.write_position + length) % bgm_ring_bytes;
    return 1;
}

void bgm_stream_pump()
{
    if (!stream.service_on || !stream.running)
        return;
    IoBusy busy;
    // Up to six refills with a short wait between them, stopping at the first turn that writes
    // nothing. A turn that finds the guard held counts as written and goes on.
    for (int turn = 0; turn < 6; ++turn) {
        if (turn > 0)
            spin_wait(3);
        const int previous = guard.exchange(1);
        const int wrote = previous == 0 ? bgm_stream_refill(4, false) : 1;
        guard = previous;
        if (!wrote)
            break;
    }
}

size_t bgm_stream_write_position() { return stream.write_position; }

}  // namespace r72
