// The movie decoder over arbitrary bytes: open, scale, decode pictures and
// sound to the end; the same for the first half of the input, as a file
// cut short; once more with its pictures unseen until a few steps in; and
// unseen and unheard (only counted, when the built-in reader takes the
// file), turning seen a few steps in.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movie/movie_decoder.h"

namespace {

// Enough steps for any seed to reach its end; a damaged stream that claims
// to be longer stops here.
constexpr int max_steps = 400;
constexpr int64_t step_ms = 40;

void decode(const uint8_t* data, size_t size, bool unseen_at_first = false, bool unheard = false)
{
    r72::MovieDecoder decoder;
    std::string error;
    if (!decoder.open_memory(data, size, error))
        return;
    if (decoder.info().has_video)
        decoder.set_output_size(33, 17);
    if (unseen_at_first)
        decoder.set_pictures_unseen();
    if (unheard)
        decoder.set_sound_unheard();
    std::vector<int16_t> sound;
    for (int step = 0; step < max_steps && !decoder.ended_at(step * step_ms); ++step) {
        if (unseen_at_first && step == 5)
            decoder.set_pictures_seen();
        decoder.advance_to(step * step_ms);
        sound.clear();
        decoder.audio_take(sound);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    decode(data, size);
    decode(data, size / 2);
    decode(data, size, true);
    decode(data, size, true, true);
    return 0;
}
