// MIDI files as the music hands them to the synthesiser: the check first,
// then, for a file that passes, the synthesiser's own reader and a short
// render (when a sound font is installed).
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/midi_file_check.h"
#include "audio/midi_synth.h"
#include "audio/sound_font.h"

namespace {

r72::MidiSynth* synthesiser()
{
    static std::unique_ptr<r72::MidiSynth> synth = [] {
        auto made = std::make_unique<r72::MidiSynth>(22050);
        // The small font when there is one: loading is what a run pays once.
        made->load_font(r72::sound_font_find("/usr/share/sounds/sf2/TimGM6mb.sf2"));
        return made;
    }();
    return synth.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(data, data + size);
    if (!r72::midi_file_check(file).empty())
        return 0;
    r72::MidiSynth* synth = synthesiser();
    if (synth->play(file, true)) {
        std::vector<int16_t> block(2048 * 2);
        for (int i = 0; i < 8; ++i)
            synth->render(block.data(), 2048);
        synth->stop();
    }
    return 0;
}
