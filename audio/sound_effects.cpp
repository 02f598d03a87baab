/*
 * Keeps one current sound effect in a sound slot, with a ring of name-and-loop entries beside it.
 * se_play stops the old effect and writes the request into the ring's current entry, even under
 * skip. It then loads and starts a slot. se_stop frees the slot and clears that entry's loop flag.
 * Push copies the entry forward, and pop steps back and replays an earlier looping effect. The
 * links leave skipping, clicks and the end of a wait to the script and input layers.
 */
#include "audio/sound_effects.h"

#include "audio/sound_slots.h"
#include "host/player_settings.h"

namespace r72 {

namespace {

// Names are cut to this many bytes before they enter the history.
constexpr size_t name_limit = 63;

SoundEffectLinks links;
// The slot se_play loaded, or null. Only se_stop frees it and nulls it.
SoundSlot* current = nullptr;
std::array<SeHistoryEntry, se_history_size> history;
int history_index = 0;

// The sound effect's volume follows the player's setting at once.
void apply_volume(int32_t volume)
{
    if (current)
        sound_slot_set_volume(current, volume);
}

}  // namespace

SoundEffectLinks& sound_effect_links() { return links; }

// The start-up already took the setting as 0 (on) when SOUNDFX is 0.
bool se_enabled() { return player_settings().sound == 0; }

void se_play(std::string_view name, int32_t loop)
{
    // While the output is not ready nothing changes, not even the history.
    if (!sound_ready())
        return;
    se_stop();
    // Set on every play, so a later se_volume_set reaches this layer's slot.
    sound_volume_targets().sound_effect = apply_volume;
    SeHistoryEntry& entry = history[history_index];
    entry.name = std::string(name.substr(0, name_limit));
    entry.loop = loop;
    // Under skip the request is still remembered, so a later pop can restore it.
    if (links.skipping())
        return;
    if (!links.mouse_button_down())
        links.discard_mouse_events();
    current = sound_slot_load(name, MixerChannel::effect, false);
    if (!current)
        return;
    sound_slot_set_volume(current, se_volume());
    sound_slot_play(current, loop != 0);
    links.mark_read();
}

void se_play_if_enabled(std::string_view name, int32_t loop)
{
    if (se_enabled())
        se_play(name, loop);
}

void se_stop()
{
    if (!current)
        return;
    sound_slot_stop(current);
    sound_slot_free(current);
    current = nullptr;
    // A stopped effect leaves its entry with loop 0, which a pop treats as silence.
    history[history_index].loop = 0;
}

int se_is_playing()
{
    if (!current)
        return 0;
    if (sound_slot_is_playing(current))
        return 1;
    // A finished effect is freed here, so polling also reclaims its slot.
    se_stop();
    return 0;
}

int se_wait()
{
    if (links.skipping())
        return 0;
    if (!sound_ready())
        return 1;
    while (se_is_playing()) {
        if (links.wait_poll())
            break;
        links.idle_step();
        if (links.unwinding())
            break;
    }
    se_stop();
    links.mark_read();
    return 0;
}

void se_history_push()
{
    // From index 7 this wraps to 0. The new entry starts as a copy, so the same effect still
    // counts as current there.
    const int next = (history_index + 1) % se_history_size;
    history[next] = history[history_index];
    history_index = next;
}

void se_history_pop()
{
    const SeHistoryEntry left = history[history_index];
    history_index = (history_index + se_history_size - 1) % se_history_size;
    const SeHistoryEntry& entry = history[history_index];
    if (entry.loop == 0) {
        se_stop();
        return;
    }
    // When the same effect loops on both sides, it keeps playing without a restart.
    if (left.loop != 0 && left.name == entry.name)
        return;
    // The copy is needed because se_play assigns history at this index while reading the name.
    const SeHistoryEntry copy = entry;
    se_play_if_enabled(copy.name, copy.loop);
}

int se_history_index() { return history_index; }

// A negative index converts to a large size_t, so -1 gives 2^64-1 mod 8, which is 7.
const SeHistoryEntry& se_history_entry(int index) { return history[static_cast<size_t>(index) % se_history_size]; }

void sound_effects_reset()
{
    se_stop();
    history = {};
    history_index = 0;
}

}  // namespace r72
