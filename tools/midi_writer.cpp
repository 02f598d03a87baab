/*
 * Turns a readable note list into a format-1 standard MIDI file. midi_from_notes reads the text
 * line by line, opening a Part for each "part" word and passing every other word to add_note,
 * which appends note-on and note-off events to the latest Part while tracking its rest time not
 * yet written and its total length. Once every line is read, a tempo track comes first, and each
 * track gets a final delta so that it ends at the longest part's length. put_variable, put_be and
 * put_track do the byte encoding for all tracks.
 */
#include "tools/midi_writer.h"

#include <algorithm>
#include <sstream>

namespace r72::tool {

namespace {

constexpr int ticks_per_quarter = 480;

struct Part {
    int channel = 0;
    int program = 0;
    int velocity = 90;
    std::vector<uint8_t> events;  // without the end of track
    // Ticks of rest since the last written event; it becomes the delta of the next note-on, or of
    // the end of track if the part ends on rests.
    uint32_t pending_delta = 0;
    // Ticks of all notes and rests so far, trailing rests included.
    uint32_t length = 0;          // ticks
    // The length used by a note word without ":", kept from the last word that gave one.
    int note_length = ticks_per_quarter;
};

// Writes a MIDI variable-length number: 7 bits a byte, most significant group first, with the high
// bit set on every byte but the last. For 480 (3*128 + 96) the groups are 0x60 then 0x03, emitted
// as 0x83 0x60; the do-while makes 0 a single 0x00 byte.
void put_variable(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    int count = 0;
    do {
        bytes[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (count-- > 0)
        out.push_back(static_cast<uint8_t>(bytes[count] | (count > 0 ? 0x80 : 0)));
}

void put_event(Part& part, uint32_t delta, std::initializer_list<uint8_t> bytes)
{
    put_variable(part.events, delta);
    part.events.insert(part.events.end(), bytes);
}

// Writes the low `bytes` bytes of value, most significant first, as MIDI header and chunk fields
// need.
void put_be(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (i * 8)));
}

// events is taken by value, so appending the end-of-track meta event here leaves the caller's Part
// unchanged; the chunk length counts that event.
void put_track(std::vector<uint8_t>& file, std::vector<uint8_t> events, uint32_t end_delta)
{
    put_variable(events, end_delta);
    events.insert(events.end(), {0xFF, 0x2F, 0x00});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    put_be(file, static_cast<uint32_t>(events.size()), 4);
    file.insert(file.end(), events.begin(), events.end());
}

// A pitch such as "C#4": the MIDI note number, or -1.
int parse_pitch(std::string_view word)
{
    // Semitones above C for each letter, so that C4 comes out as (4 + 1) * 12 + 0 = 60 and A4 as
    // 69.
    static constexpr int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (word.empty() || word[0] < 'A' || word[0] > 'G')
        return -1;
    int note = steps[word[0] - 'A'];
    size_t at = 1;
    if (at < word.size() && (word[at] == '#' || word[at] == 'b')) {
        note += word[at] == '#' ? 1 : -1;
        ++at;
    }
    // An octave is required, so a bare "C" or "C#" is rejected; a '-' must also be followed by at
    // least one digit.
    if (at >= word.size())
        return -1;
    int octave = 0;
    bool negative = word[at] == '-';
    if (negative)
        ++at;
    if (at >= word.size())
        return -1;
    for (; at < word.size(); ++at) {
        if (word[at] < '0' || word[at] > '9')
            return -1;
        octave = octave * 10 + (word[at] - '0');
    }
    int number = (negative ? -octave : octave) * 12 + 12 + note;
    // Out-of-range results are rejected; "Cb-1" gives -1 and "G#9" gives 128.
    return number >= 0 && number <= 127 ? number : -1;
}

// A note value such as "8." in ticks, or -1.
int parse_length(std::string_view text)
{
    bool dotted = !text.empty() && text.back() == '.';
    if (dotted)
        text.remove_suffix(1);
    for (int value : {1, 2, 4, 8, 16, 32}) {
        if (text == std::to_string(value)) {
            // A whole note is 4 * 480 = 1920 ticks, so "8" gives 240 and "8." gives 240 * 3 / 2 =
            // 360.
            int ticks = ticks_per_quarter * 4 / value;
            return dotted ? ticks * 3 / 2 : ticks;
        }
    }
    return -1;
}

// One note word: "C4:8", "R", "C4+E4:2".
bool add_note(Part& part, std::string_view word, std::string& error)
{
    size_t colon = word.find(':');
    if (colon != std::string_view::npos) {
        int ticks = parse_length(word.substr(colon + 1));
        if (ticks < 0) {
            error = "bad length in '" + std::string(word) + "'";
            return false;
        }
        // The length persists on the Part, so later words without ":" reuse it.
        part.note_length = ticks;
        word = word.substr(0, colon);
    }
    std::vector<int> pitches;
    if (word != "R") {
        size_t start = 0;
        // Splits on '+'; an empty piece, as in "C4+" or ":8", fails parse_pitch and rejects the
        // word.
        while (start <= word.size()) {
            size_t plus = word.find('+', start);
            std::string_view one = word.substr(start, plus == std::string_view::npos ? plus : plus - start);
            int pitch = parse_pitch(one);
            if (pitch < 0) {
                error = "bad note '" + std::string(one) + "'";
                return false;
            }
            pitches.push_back(pitch);
            if (plus == std::string_view::npos)
                break;
            start = plus + 1;
        }
    }
    uint8_t channel = static_cast<uint8_t>(part.channel);
    uint8_t velocity = static_cast<uint8_t>(part.velocity);
    // All note-ons of a chord start together: only the first carries the rest time that came
    // before it.
    for (size_t i = 0; i < pitches.size(); ++i)
        put_event(part, i == 0 ? part.pending_delta : 0, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(pitches[i]), velocity});
    // A rest writes nothing and only grows pending_delta. For "R:4 C4:8" the note-on gets delta
    // 480, its note-off 240, and the part's length becomes 720.
    if (pitches.empty()) {
        part.pending_delta += part.note_length;
    } else {
        for (size_t i = 0; i < pitches.size(); ++i)
            put_event(part, i == 0 ? static_cast<uint32_t>(part.note_length) : 0,
                      {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(pitches[i]), 0});
        part.pending_delta = 0;
    }
    part.length += part.note_length;
    return true;
}

// The whole word must be an integer inside [low, high]; stoi throws on non-digits or overflow. The
// word is consumed even on failure, and value may already have been overwritten.
bool read_number(std::istringstream& words, int low, int high, int& value)
{
    std::string word;
    if (!(words >> word))
        return false;
    try {
        size_t used = 0;
        value = std::stoi(word, &used);
        return used == word.size() && value >= low && value <= high;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::vector<uint8_t> midi_from_notes(std::string_view text, std::string& error)
{
    // Only the last tempo value is used, as a single tempo event at the start.
    int tempo = 120;
    std::vector<Part> parts;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Drops everything from '#' on, so a comment may follow words on the same line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return std::vector<uint8_t>{};
        };
        while (words >> word) {
            if (word == "tempo") {
                if (!read_number(words, 20, 400, tempo))
                    return fail("tempo wants 20 to 400 quarter notes per minute");
            } else if (word == "part") {
                Part part;
                if (!read_number(words, 0, 15, part.channel) || !read_number(words, 0, 127, part.program))
                    return fail("part wants a channel (0-15) and a program (0-127)");
                // Optional: the notes' velocity, then the channel volume
                // (controller 7; without it a synthesiser takes 100).
                std::streampos at = words.tellg();
                int volume = -1;
                if (!read_number(words, 0, 127, part.velocity)) {
                    part.velocity = 90;
                    words.clear();
                    words.seekg(at);
                } else if (at = words.tellg(); !read_number(words, 0, 127, volume)) {
                    volume = -1;
                    words.clear();
                    words.seekg(at);
                }
                // The program change and the optional volume controller come at tick 0, before any
                // note of the part.
                put_event(part, 0, {static_cast<uint8_t>(0xC0 | part.channel), static_cast<uint8_t>(part.program)});
                if (volume >= 0)
                    put_event(part, 0, {static_cast<uint8_t>(0xB0 | part.channel), 7, static_cast<uint8_t>(volume)});
                parts.push_back(std::move(part));
            } else {
                if (parts.empty())
                    return fail("notes before the first part");
                std::string problem;
                if (!add_note(parts.back(), word, problem))
                    return fail(problem);
            }
        }
    }
    if (parts.empty()) {
        error = "no part";
        // This error, unlike the others, carries no line number.
        return {};
    }
    uint32_t longest = 0;
    for (const Part& part : parts)
        longest = std::max(longest, part.length);

    // Header chunk: length 6, format 1, then the track count (parts plus the tempo track) and 480
    // ticks per quarter note.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    put_be(file, static_cast<uint32_t>(parts.size() + 1), 2);
    put_be(file, ticks_per_quarter, 2);
    std::vector<uint8_t> tempo_track;
    // Microseconds per quarter note as a 3-byte big-endian value; a tempo of 120 gives 500000.
    uint32_t microseconds = 60000000u / static_cast<uint32_t>(tempo);
    put_variable(tempo_track, 0);
    tempo_track.insert(tempo_track.end(), {0xFF, 0x51, 0x03, static_cast<uint8_t>(microseconds >> 16),
                                           static_cast<uint8_t>(microseconds >> 8), static_cast<uint8_t>(microseconds)});
    // The tempo track's end delta of longest makes it span the whole piece.
    put_track(file, tempo_track, longest);
    for (const Part& part : parts)
        put_track(file, part.events, part.pending_delta + (longest - part.length));
    return file;
}

}  // namespace r72::tool
