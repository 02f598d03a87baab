// Ogg Vorbis through libvorbisfile: a whole file decoded from memory, and a
// streaming reader over a file of the file layer (an archive member too)
// that decodes block by block and can start again at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/sound_format.h"

namespace r72 {

// Float samples become 16-bit as truncate(x * 32767) clamped to
// -32768..32767.
int16_t vorbis_sample(float x);

// Decodes a whole Ogg Vorbis file image (chained streams one after
// another, as long as they keep the first one's channels and rate) to
// 16-bit PCM. False with `error` when it is not Ogg Vorbis or does not
// decode. `silent`: silence of the decoded length, counted as an unheard
// stream counts its passes (a sound nobody hears needs only its length).
bool ogg_decode(std::span<const uint8_t> file, DecodedSound& out, std::string& error, bool silent = false);

// The frames of each decode step (OggStream::next_block's) of a whole pass
// over a plain Ogg Vorbis file with these channels and rate, found from
// its packets' block sizes and granule positions without decoding them.
// Nothing for data the decode would read in another way (lost sync, holes,
// chained or interleaved streams, another format).
std::optional<std::vector<long>> ogg_pass_steps(std::span<const uint8_t> file, int channels, uint32_t rate);

class OggStream {
public:
    // Opens `name` through the file layer (no prompt). Null with `error`
    // when it cannot be opened or is not Ogg Vorbis.
    static std::unique_ptr<OggStream> open(std::string_view name, bool loop, std::string& error);
    // The same over bytes in memory (tests and fuzzing).
    static std::unique_ptr<OggStream> open_memory(std::vector<uint8_t> bytes, bool loop, std::string& error);
    ~OggStream();

    // 16-bit PCM with the stream's channels and rate.
    const SoundFormat& format() const { return format_; }
    // At least `wanted` bytes of PCM (a little more, less than one decode
    // step), or what was left at the end of a stream that does not loop
    // (possibly nothing). After the end without a loop: `wanted` zero
    // bytes. A decode error gives `wanted` zero bytes.
    std::vector<uint8_t> next_block(size_t wanted);
    // The length next_block would give, without its samples (the music
    // stream's unheard refills).
    size_t skip_block(size_t wanted);
    bool ended() const { return ended_; }
    // Unheard (to be set before the first block), the blocks keep their
    // sizes, and the stream its ends and restarts, but hold silence: the
    // samples are not converted, and a pass over the data is decoded only
    // once in a run, later passes over the same bytes repeating its frame
    // counts.
    void set_heard(bool heard);
    // A decode error happened (the block given was silence).
    bool failed() const { return failed_; }

    struct Source;

private:
    OggStream() = default;
    bool start(std::string& error);
    size_t take_block(size_t wanted, std::vector<uint8_t>* out);
    void position_decoder();
    long decode_step(float**& pcm);
    bool restart();
    void begin_pass();

    std::unique_ptr<Source> source_;
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
    SoundFormat format_;
    bool loop_ = false;
    bool ended_ = false;
    bool failed_ = false;
    bool heard_ = true;
    bool positioned_ = false;  // the decoder stands at sample 0 or beyond
    // Unheard: the contents' key, and the pass under way, replayed from
    // counted frames or decoded and counted.
    uint64_t key_ = 0;
    bool replaying_ = false;
    bool counting_ = false;
    std::vector<long> pass_frames_;
    size_t replay_at_ = 0;
};

}  // namespace r72
