// What the message window needs of the sound and voice layers, as hooks
// that the composition root fills, so that text/ does not depend on audio/.
// Every entry has a harmless default: without audio, voice and sound
// controls in the message text are simply passed over.
//
// The voice and sound layers put their controls into the message text
// with message_entry (text/message_stream.h): the play-voice control
// (0x5C, 19, name, NUL), the wait-for-voice control (0x5C, 21), the
// voice-wait control (0x5C, 22) and the sound-effect control (0x5C, 20,
// int4 loop value, name, NUL), made by the encoders of message_stream.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace r72 {

struct MessageAudioLinks {
    // A text entry (not a control) is about to be laid out: the voice layer
    // recognises its speaker from the name before "「" (voice_speaker_check).
    std::function<void(std::string_view text_sjis)> speaker_check = [](std::string_view) {};
    // Name replacement: false when a text with "「" starts (no name replaced
    // yet), true for each replacement made (the alternative voice is used).
    std::function<void(bool replaced)> name_replaced = [](bool) {};
    // A new message page: the speaker and the name-replacement mark are
    // forgotten.
    std::function<void()> page_cleared = [] {};
    // Control 19: play the voice of that name (voice_play).
    std::function<void(std::string_view name_sjis)> voice_play = [](std::string_view) {};
    // After each text drawn on a page: the voice that waits for the first
    // text of its message starts (voice_start_pending).
    std::function<void()> voice_start_pending = [] {};
    // Control 21 (and control 17 in a redisplay without pauses): wait for
    // the voice (voice_wait); 1 when it waited.
    std::function<int()> voice_wait = [] { return 0; };
    // Control 22 and the pause: is voice output on, is a voice playing,
    // stop it.
    std::function<bool()> voice_output_on = [] { return false; };
    std::function<bool()> voice_playing = [] { return false; };
    std::function<void()> voice_stop = [] {};
    // Control 20: play the sound effect of that name with the loop value
    // (se_play_if_enabled).
    std::function<void(std::string_view name_sjis, int32_t loop)> sound_play = [](std::string_view, int32_t) {};
};

MessageAudioLinks& message_audio_links();
// Back to the defaults (tests).
void message_audio_links_reset();

}  // namespace r72
