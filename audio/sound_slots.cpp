/*
 * Keeps a fixed table of sound slots and the load, play and free calls on them. A load takes the
 * first free slot, reads the Ogg or WAV file in 32768-byte pieces while asking the abort hook,
 * decodes it through sound_decode and stores the PCM in the slot. Nothing works until
 * sound_slots_init sets ready, and sound_slots_reset clears it again. On play, when the full
 * output is open, the PCM becomes a sound buffer and is dropped; otherwise it stays and plays
 * through the single wave output. The output's release hook, forget_buffer, clears the slots whose
 * buffer it closed.
 */
#include "audio/sound_slots.h"

#include <array>
#include <string>

#include "audio/ogg_file.h"
#include "audio/sound_debug.h"
#include "audio/wav_file.h"
#include "host/io_busy.h"
#include "host/timer.h"
#include "resource/file_layer.h"

namespace r72 {

namespace {

// Every slot pointer handed out points into this array, and in_table checks that before any public
// call uses one.
std::array<SoundSlot, sound_slot_count> slots;
bool ready = false;
// Set when the abort hook stopped the current load; cleared at the start of each load.
bool load_aborted = false;
int never_abort() { return 0; }
// Never null: sound_set_load_abort_hook turns null into never_abort, and load compares against
// never_abort to decide whether the decoder gets an abort check.
LoadAbortHook abort_hook = never_abort;

// The whole file, read in pieces with the abort hook asked before each.
bool read_file(std::string_view name, std::vector<uint8_t>& out)
{
    FileStream* file = file_open_quiet(name);
    if (!file) {
        sound_debug("%.*s is in no archive or folder", static_cast<int>(name.size()), name.data());
        return false;
    }
    // A negative size counts as 0, which gives an empty read that still succeeds.
    const size_t size = static_cast<size_t>(std::max(file_size(), 0));
    out.resize(size);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        if (abort_hook()) {
            load_aborted = true;
            ok = false;
            break;
        }
        // Example: a 100000-byte file takes three pieces of 32768 bytes and one of 1696.
        const size_t piece = std::min(sound_read_piece, size - done);
        IoBusy busy;
        // A short read fails the whole file.
        if (file_read(out.data() + done, 1, piece, file) != piece) {
            sound_debug("%.*s: the read ended early", static_cast<int>(name.size()), name.data());
            ok = false;
            break;
        }
        done += piece;
    }
    file_close(file);
    return ok;
}

SoundSlot* load(std::string_view name, MixerChannel channel, bool samples_wanted)
{
    // Cleared first so that sound_load_aborted reports on this load only.
    load_aborted = false;
    SoundSlot* slot = nullptr;
    for (SoundSlot& candidate : slots)
        if (!candidate.used) {
            slot = &candidate;
            break;
        }
    if (!slot) {
        sound_debug("all %d sound slots are in use; %.*s is not played", sound_slot_count,
                    static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    // The Ogg file wins whenever it exists; the WAV name is the fallback and is not checked before
    // the read.
    const bool ogg = file_exists(name_with_ext(name, "ogg")) != 0;
    const std::string path = name_with_ext(name, ogg ? "ogg" : "wav");
    std::vector<uint8_t> bytes;
    // The slot is marked used only at the end, so any failure leaves it free.
    if (!read_file(path, bytes))
        return nullptr;
    DecodedSound sound;
    std::string error;
    // The decoder gets an abort callback only when a real hook is set; the lambda latches
    // load_aborted, so it stays true once the hook has fired.
    const bool checks_abort = abort_hook != never_abort;
    auto abort = [] {
        if (abort_hook())
            load_aborted = true;
        return load_aborted;
    };
    // Silent decoding is allowed only when the caller wants no samples and the mixer's output is
    // not heard.
    const bool silent = !samples_wanted && !mixer().heard();
    if (!sound_decode(bytes, ogg, sound, error, checks_abort ? std::function<bool()>(abort) : nullptr, silent)) {
        sound_debug("%s: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    // While clock capture runs, each loaded sound is made 2-channel, 44100 Hz and 16-bit, so a
    // 22050 Hz mono file is converted here.
    if (clock_capture_running() && (sound.format.channels != 2 || sound.format.rate != 44100 || sound.format.bits != 16)) {
        sound.data = pcm_to_capture_format(sound.format, sound.data);
        sound.format = SoundFormat::pcm(2, 44100, 16);
    }
    *slot = {};
    slot->used = true;
    slot->raw = std::move(sound.data);
    slot->format = sound.format;
    slot->channel = channel;
    return slot;
}

// Guards the public calls against any pointer that is not a slot of this table, null included.
bool in_table(const SoundSlot* slot) { return slot >= slots.data() && slot < slots.data() + slots.size(); }

// The output closed: its buffers are gone, so are the slots made of them.
void forget_buffer(SoundBuffer* buffer)
{
    // Registered by sound_slots_init; slots that hold only PCM are kept.
    for (SoundSlot& slot : slots)
        if (slot.used && slot.buffer == buffer)
            slot = {};
}

}  // namespace

bool sound_decode(std::span<const uint8_t> file, bool ogg, DecodedSound& out, std::string& error,
                  const std::function<bool()>& abort, bool silent)
{
    // Only the WAV path gets the abort callback.
    return ogg ? ogg_decode(file, out, error, silent) : wav_decode(file, out, error, abort, silent);
}

int sound_slots_init()
{
    // Returns 1 without any change when already ready, so a second init keeps the loaded slots.
    if (ready || (!ds_is_open() && !wave_out_ready()))
        return 1;
    slots = {};
    load_aborted = false;
    abort_hook = never_abort;
    sndbuf_set_release_hook(forget_buffer);
    ready = true;
    return 0;
}

bool sound_ready() { return ready; }

// Null becomes never_abort, so abort_hook is never null.
void sound_set_load_abort_hook(LoadAbortHook hook) { abort_hook = hook ? hook : never_abort; }

bool sound_load_aborted() { return load_aborted; }

SoundSlot* sound_slot_load(std::string_view name, MixerChannel channel, bool samples_wanted)
{
    if (!ready)
        return nullptr;
    return load(name, channel, samples_wanted);
}

SoundSlot* sound_slot_load_quiet(std::string_view name, MixerChannel channel)
{
    if (!ready)
        return nullptr;
    // The caller's hook is set aside and restored afterwards, so this load cannot be stopped and
    // leaves load_aborted false.
    const LoadAbortHook previous = abort_hook;
    abort_hook = never_abort;
    SoundSlot* slot = load(name, channel, true);
    abort_hook = previous;
    return slot;
}

void sound_slot_play(SoundSlot* slot, bool loop)
{
    if (!ready || !in_table(slot) || !slot->used)
        return;
    if (ds_is_open()) {
        // The first play on the full output moves the PCM into a buffer and frees the raw copy;
        // from then on the slot plays only through that buffer.
        if (!slot->buffer) {
            slot->buffer = sndbuf_create(slot->raw.data(), slot->raw.size(), slot->format, slot->channel);
            slot->raw = {};
        }
        // The volume is applied on every play, so a sound_slot_set_volume made before the first
        // play takes effect here.
        sndbuf_set_volume(slot->buffer, slot->volume);
        sndbuf_play(slot->buffer, loop);
        return;
    }
    // The wave output plays one sound at a time, so starting this slot stops whatever it was
    // playing.
    wave_out_stop();
    if (slot->raw.empty())
        return;
    wave_out_set_format(slot->format);
    // The range ends at the last byte; a looping play passes the start as the loop point, and a
    // one-shot play passes null.
    wave_out_play(slot->raw.data(), slot->raw.data() + slot->raw.size() - 1, loop ? slot->raw.data() : nullptr);
}

void sound_slot_stop(SoundSlot* slot)
{
    if (!ready || !in_table(slot) || !slot->used)
        return;
    // Without a buffer the slot plays on the shared wave output, so this stops that output
    // whatever it is playing.
    if (slot->buffer)
        sndbuf_stop(slot->buffer);
    else
        wave_out_stop();
}

int sound_slot_is_playing(SoundSlot* slot)
{
    if (!ready || !in_table(slot) || !slot->used)
        return 0;
    if (slot->buffer)
        return sndbuf_is_playing(slot->buffer);
    // On the wave output this reports the state of that output, not of this slot alone.
    return wave_out_is_playing() ? 1 : 0;
}

void sound_slot_set_volume(SoundSlot* slot, int32_t volume)
{
    if (!ready || !in_table(slot))
        return;
    // Kept in the slot even without a buffer, for the next play.
    slot->volume = volume;
    if (slot->buffer)
        sndbuf_set_volume(slot->buffer, volume);
}

int sound_slot_free(SoundSlot* slot)
{
    // Works even before init; it returns 1 only for a pointer outside the table.
    if (!in_table(slot))
        return 1;
    if (slot->buffer)
        sndbuf_free(slot->buffer);
    *slot = {};
    return 0;
}

int sound_slots_used()
{
    int count = 0;
    for (const SoundSlot& slot : slots)
        count += slot.used ? 1 : 0;
    return count;
}

void sound_slots_reset()
{
    // Going through sound_slot_free releases each buffer before its slot is cleared; ready then
    // turns false so init can run again.
    for (SoundSlot& slot : slots)
        if (slot.used)
            sound_slot_free(&slot);
    ready = false;
    load_aborted = false;
    abort_hook = never_abort;
}

}  // namespace r72
