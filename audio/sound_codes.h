// The script codes of the sound output, the sound slots and the sound
// effects: 0x1308 (in-text sound effect), 0x1309 (se_stop), 0x130A (wait
// for the sound effect), 0x1321 (sound_stop), 0x1322 (sound_start),
// 0x1329 and 0x132A (history push and pop); values 0x1008 (the full output
// is in use) and 0x1009 (sound effects are never suspended: 1).
#pragma once

#include <cstdint>
#include <string_view>

namespace r72 {

// Codes 0x1308 and 0x130A put their controls into the message text; the
// message layer plays them when its display reaches them. Until it is
// linked the sound effect plays, and the wait waits, at once.
struct SoundCodeLinks {
    void (*queue_sound)(std::string_view name, int32_t loop) = nullptr;
    void (*queue_sound_wait)() = nullptr;
};
SoundCodeLinks& sound_code_links();

void sound_codes_install();

}  // namespace r72
