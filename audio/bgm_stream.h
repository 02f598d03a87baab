// The music stream: a six-second ring of PCM on the mixer, played looped
// while the main thread writes the file's next blocks ahead of its play
// cursor. The sources are WAV (PCM, or ADPCM decoded block by block) and
// Ogg Vorbis. The ring is refilled by an idle hook at most every 100 ms,
// and in bursts by bgm_stream_pump from the waiting loops of the music.
//
// A refill writes a block only while at least 4 blocks (1.5 s at 44,100 Hz
// stereo) of the ring are free, so the written data leads the play cursor
// by up to 4.5 s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace r72 {

constexpr size_t bgm_ring_bytes = 1058400;
constexpr size_t bgm_pcm_read_size = 66150;
constexpr size_t bgm_compressed_read_size = 16537;
constexpr uint32_t bgm_refill_interval_ms = 100;

// 0 when on (or already); 1 when the full output is not open.
int bgm_stream_service_start();
void bgm_stream_service_stop();
bool bgm_stream_service_on();

// Stops what runs and starts `name` (".wav" or ".ogg" after the first dot
// of the name). 1 when the service is off, else 0, also when the file
// could not be opened (the stream then stays silent).
int bgm_stream_start(std::string_view name, bool loop);
// 1 when the service is off or nothing runs.
int bgm_stream_stop();
bool bgm_stream_running();
void bgm_stream_set_volume(int32_t volume);
// Burst refill: up to six blocks at once.
void bgm_stream_pump();

// One refill: 1 when a block was written. Public for tests.
int bgm_stream_refill(int blocks, bool rate_limited);
// The ring's write position (tests).
size_t bgm_stream_write_position();

}  // namespace r72
