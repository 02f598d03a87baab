// The script codes of the sound output, the sound slots and the sound
// effects: 0x1308 (in-text sound effect), 0x1309 (se_stop), 0x130A (wait
// for the sound effect), 0x1321 (sound_stop), 0x1322 (sound_start),
// 0x1329 and 0x132A (history push and pop); values 0x1008 (the full output
// is in use) and 0x1009 (sound effects are never suspended: 1). Until the
// music layer replaces them, music_play (0x130B) and music_stop (0x130C)
// run the music stream.
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

// Code 0x1308 puts its sound-effect control into the message text, which
// plays it when the display reaches it; until the message layer is linked
// the sound effect plays at once. Code 0x130A waits for the sound effect
// (the message display has reached it: entries are processed as they
// come) and, when the sound is not ready, queues the pause control.
struct SoundCodeLinks {
    void (*queue_sound)(std::string_view name, int32_t loop) = nullptr;
    void (*queue_pause)() = [] {};
};
SoundCodeLinks& sound_code_links();

// Installs the codes and links the sound effects to the script engine and
// the input layer.
void sound_codes_install();

}  // namespace r72
