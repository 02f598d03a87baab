/*
 * Runs the midi subcommand: reads the note list named by the first argument, converts it with
 * midi_from_notes and writes the bytes to the path after -o. It returns 2 when the arguments are
 * not exactly "NOTES -o OUT", and 1 when reading, parsing or writing fails, each failure reported
 * on stderr.
 */
#include "tools/midi_command.h"

#include <cstdio>

#include "tools/midi_writer.h"
#include "tools/tool_files.h"

namespace r72::tool {

const char midi_summary[] = "make a standard MIDI file from a note list";
const char midi_usage[] =
    "usage: r72tool midi NOTES.txt -o OUT.mid\n"
    "\n"
    "The note list holds 'tempo N', 'part CHANNEL PROGRAM [VELOCITY [VOLUME]]' and notes\n"
    "such as C4:4 E4 G4:8. R:2 C4+E4+G4:1 (see tools/midi_writer.h).\n";

int midi_command(const std::vector<std::string>& args)
{
    if (args.size() != 3 || args[1] != "-o") {
        std::fputs(midi_usage, stderr);
        return 2;
    }
    std::vector<uint8_t> text;
    std::string error;
    if (!read_whole_file(args[0], text, error)) {
        std::fprintf(stderr, "r72tool midi: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> midi = midi_from_notes(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), error);
    // A successful result always holds at least the file header, so an empty vector means the note
    // list was rejected.
    if (midi.empty()) {
        std::fprintf(stderr, "r72tool midi: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    if (!write_whole_file(args[2], midi, error)) {
        std::fprintf(stderr, "r72tool midi: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace r72::tool
