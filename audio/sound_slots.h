// The sound slots: 30 sounds loaded whole from WAV or Ogg Vorbis files and
// played on the sound output. A slot holds the decoded PCM until its first
// play on the full output, which turns it into a sound buffer; on the
// fallback it keeps the PCM and plays it from there.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_format.h"
#include "audio/sound_output.h"

namespace r72 {

constexpr int sound_slot_count = 30;
// Files are read in pieces of this size, asking the abort hook before each.
constexpr size_t sound_read_piece = 32768;

struct SoundSlot {
    bool used = false;
    std::vector<uint8_t> raw;       // PCM until the first play on the full output
    SoundBuffer* buffer = nullptr;  // after it
    SoundFormat format;
    MixerChannel channel = MixerChannel::effect;
    int32_t volume = 0;
};

// Returns nonzero to stop the load under way.
using LoadAbortHook = int (*)();

// 1 when done already, or when neither output is ready; else clears the
// slots and makes them ready (with the never-aborting hook).
int sound_slots_init();
bool sound_ready();
void sound_set_load_abort_hook(LoadAbortHook hook);
bool sound_load_aborted();

// Loads "name.ogg" when it exists, else "name.wav" (the name's extension
// replaced), into the first free slot. Null when no slot is free, the file
// is missing or damaged (a line in debug mode), or the load was stopped.
// Without `samples_wanted`, a run nobody hears (Mixer::heard) keeps
// silence of the sound's length: its file is checked as a decode would,
// but not decoded.
SoundSlot* sound_slot_load(std::string_view name, MixerChannel channel = MixerChannel::effect,
                           bool samples_wanted = true);
// The same with the never-aborting hook for its duration.
SoundSlot* sound_slot_load_quiet(std::string_view name, MixerChannel channel = MixerChannel::effect);
void sound_slot_play(SoundSlot* slot, bool loop);
void sound_slot_stop(SoundSlot* slot);
int sound_slot_is_playing(SoundSlot* slot);
void sound_slot_set_volume(SoundSlot* slot, int32_t volume);
// 1 for a pointer outside the table.
int sound_slot_free(SoundSlot* slot);
// Slots in use (tests).
int sound_slots_used();

// Decodes a sound file image by its kind: Ogg Vorbis when `ogg`, else WAV;
// `silent` as for wav_decode and ogg_decode.
bool sound_decode(std::span<const uint8_t> file, bool ogg, DecodedSound& out, std::string& error,
                  const std::function<bool()>& abort = {}, bool silent = false);

// Forgets the slots (a fresh engine in tests).
void sound_slots_reset();

}  // namespace r72
