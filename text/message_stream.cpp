/*
 * Turns message statements into entries, adds each one to the backlog, and sends it either to a
 * control action or to text layout. A control entry is 0x5C, a code byte, then integers in the
 * int4 text encoding and a trailing string at fixed offsets. ControlReader reads those offsets,
 * and an entry too short for them clears `ok`, so the action is passed over. A text entry records
 * where the pen started, may swap in the player's name, sets the quote indent, and is then laid
 * out. The `wait` flag gates every wait, voice and sound: they act only while it is true.
 */
#include "text/message_stream.h"

#include <cstdlib>

#include "host/sjis.h"
#include "text/backlog.h"
#include "text/message_console.h"
#include "text/message_layout.h"
#include "text/message_links.h"
#include "text/message_script.h"
#include "text/message_state.h"
#include "text/text_draw.h"

namespace r72 {

namespace {

// The arguments of a control sequence: integers and strings read at
// their fixed offsets; a sequence too short for its arguments reads as
// malformed and is passed over.
struct ControlReader {
    std::string_view entry;
    bool ok = true;

    // Needs four bytes at `offset`. For a sound entry (0x5C, code, four loop bytes, name),
    // integer(2) reads bytes 2 to 5 and text(6) reads the name.
    int32_t integer(size_t offset)
    {
        if (offset + 4 > entry.size()) {
            ok = false;
            return 0;
        }
        return int4_text_decode(entry.data() + offset);
    }
    std::string_view text(size_t offset)
    {
        // An offset equal to the size is not an error: it yields an empty string, as for a control
        // given no name.
        if (offset > entry.size()) {
            ok = false;
            return {};
        }
        return entry.substr(offset);
    }
};


bool skipping()
{
    const MessageScriptLinks& links = message_script_links();
    return links.skip_mode_on() || links.read_skip_hit();
}

// Control 22: wait while the voice plays, a click ending it.
void voice_wait_for_click()
{
    MessageScriptLinks& links = message_script_links();
    MessageAudioLinks& audio = message_audio_links();
    // Pending revealed text is flushed first, so the reader sees the whole line before any wait.
    moji_out_flush(true);
    // While skipping it returns at once, and nothing is marked read.
    if (skipping())
        return;
    if (!audio.voice_output_on()) {
        // With voice output off, a pause entry stands in for the voice wait, unless NOPAUSEONSOUND
        // is set. It goes through message_entry, so it also reaches the backlog.
        if (!message_state().settings.no_pause_on_sound)
            message_entry(message_control_entry(message_code::pause));
        return;
    }
    // Ends when the voice stops, when wait_poll reports nonzero (the default link returns 1, so
    // the test loop ends at once), or when the script unwinds.
    while (audio.voice_playing()) {
        if (links.wait_poll() != 0 || links.leaving_script())
            break;
    }
    // The voice is stopped however the loop ended, so a click cuts it off.
    audio.voice_stop();
    links.mark_read();
}

void process_control(std::string_view entry, bool wait)
{
    MessageState& state = message_state();
    ControlReader read{entry};
    // The code is the second byte. A lone 0x5C reads as code 0 and falls to the default.
    const uint8_t code = entry.size() > 1 ? uint8_t(entry[1]) : 0;
    switch (code) {
    case message_code::line_end:
        message_line_end();
        break;
    case message_code::new_line:
        message_new_line();
        break;
    case message_code::pause:
        if (!wait)
            break;
        moji_out_flush(wait);
        // On a redisplay with PAUSEONREDRAW off, it waits for the voice instead of the reader.
        if (state.redisplaying && !state.settings.pause_on_redraw)
            message_audio_links().voice_wait();
        else
            message_pause();
        break;
    case message_code::page_clear:
        message_page_clear();
        break;
    case message_code::voice:
        if (!wait)
            break;
        moji_out_flush(wait);
        message_audio_links().voice_play(read.text(2));
        break;
    case message_code::sound: {
        const int32_t loop = read.integer(2);
        const std::string_view name = read.text(6);
        if (wait && read.ok)
            message_audio_links().sound_play(name, loop);
        break;
    }
    case message_code::voice_wait:
        if (!wait)
            break;
        moji_out_flush(wait);
        message_audio_links().voice_wait();
        break;
    case message_code::voice_wait_click:
        if (wait)
            voice_wait_for_click();
        break;
    case message_code::timed_wait: {
        const int32_t ms = read.integer(2);
        // A timed wait is dropped while skipping and is then not marked read.
        if (!wait || !read.ok || skipping())
            break;
        moji_out_flush(wait);
        message_script_links().timed_wait(ms);
        message_script_links().mark_read();
        break;
    }
    case message_code::face:
        message_face_display(read.text(2));
        break;
    case message_code::font: {
        // Font layout: height at 2, line height at 6, advance at 10, font index at 14. A short
        // entry leaves the font as it was.
        const int32_t height = read.integer(2), line_height = read.integer(6), advance = read.integer(10),
                      index = read.integer(14);
        if (read.ok)
            message_font_control(height, line_height, advance, index);
        break;
    }
    case message_code::colours: {
        const int32_t colour = read.integer(2), shadow = read.integer(6);
        if (read.ok)
            message_colours_control(colour, shadow);
        break;
    }
    case message_code::no_wait:
        // This is set even when `wait` is false, unlike the other actions.
        state.no_wait = true;
        break;
    default:
        // 24, 25 and unknown codes are passed over.
        break;
    }
}

// The player's name replaces the game's default at the start of a spoken
// line.
void replace_speaker_name(std::string& text)
{
    const MessageSettings& settings = message_state().settings;
    const MessageScriptLinks& links = message_script_links();
    // The replaced flag is cleared before any check, so it is false unless a replacement follows.
    message_audio_links().name_replaced(false);
    const std::string family = links.family_name(), given = links.given_name();
    // An empty default never matches, so an unset DEF_SEI or DEF_MEI leaves the text alone.
    auto starts = [&](const std::string& prefix) { return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0; };
    // The family name wins, and at most one name is replaced. With default "AB" and player family
    // "CD", "AB「…" becomes "CD「…". It is left alone when the player kept the default.
    if (family != settings.default_family && starts(settings.default_family))
        text.replace(0, settings.default_family.size(), family);
    else if (given != settings.default_given && starts(settings.default_given))
        text.replace(0, settings.default_given.size(), given);
}

void process_text(std::string_view entry, bool wait)
{
    MessageState& state = message_state();
    const ConsoleRecord& record = console_record();
    // These hold the pen where this entry begins, before the layout moves it.
    state.start_x = record.pen_x;
    state.start_y = record.pen_y;
    message_audio_links().speaker_check(entry);
    std::string text(entry);
    static const std::string open_quote = utf8_to_sjis("「"), close_quote = utf8_to_sjis("」");
    // Only a line holding an opening quote is treated as spoken.
    if (state.settings.name_change && sjis_find(text, open_quote) != std::string::npos)
        replace_speaker_name(text);
    // This is looked up again after the replacement, because a name of another length moves the
    // quote.
    const size_t quote = sjis_find(text, open_quote);
    if (quote != std::string::npos) {
        // With NAMEPOP, the text before the quote goes to the name display and is cut off. The
        // indent is then just the quote's two Shift-JIS bytes.
        if (state.settings.name_pop) {
            message_name_display(std::string_view(text).substr(0, quote));
            text.erase(0, quote);
            state.quote_indent = 2;
        } else {
            // Without NAMEPOP, the indent reaches past the quote. A 6-byte name puts the quote at
            // 6, so the indent is 8.
            state.quote_indent = int32_t(quote) + 2;
        }
        state.quote_on = true;
    }
    message_layout(text, wait);
    // quote_on stays set for the entries that follow until one holds the closing quote.
    // message_print's space stripping depends on it.
    if (sjis_find(text, close_quote) != std::string::npos)
        state.quote_on = false;
}

}  // namespace

void int4_text_encode(int32_t value, char out[4])
{
    // The encoding is sign and magnitude. Each byte is a base-255 digit plus 1, so no byte is 0
    // and the entry's text stays whole. For example, 300 encodes as 46, 2, 1, 1, and 0 as 1, 1, 1,
    // 1.
    const uint32_t m = value < 0 ? uint32_t(0) - uint32_t(value) : uint32_t(value);
    out[0] = char(m % 255 + 1);
    out[1] = char(m / 255 % 255 + 1);
    out[2] = char(m / 65025 % 255 + 1);
    // The top byte carries the sign: it is offset by 1 for a value of zero or more and by 128 for
    // a negative one. So -1 encodes as 2, 1, 1, 128.
    out[3] = char(m / 16581375 + (value < 0 ? 128 : 1));
}

int32_t int4_text_decode(const char in[4])
{
    const auto byte = [&](int i) { return uint32_t(uint8_t(in[i])); };
    // A top byte of 128 or more is read as negative. Decoding 46, 2, 1, 1 gives 45 + 1 × 255 =
    // 300.
    const bool negative = byte(3) >= 128;
    const uint32_t high = negative ? byte(3) - 128 : byte(3) - 1;
    const uint32_t m = (byte(0) - 1) + (byte(1) - 1) * 255u + (byte(2) - 1) * 65025u + high * 16581375u;
    return negative ? int32_t(uint32_t(0) - m) : int32_t(m);
}

std::string message_control_entry(uint8_t code) { return std::string{'\x5C', char(code)}; }

std::string message_control_entry(uint8_t code, std::string_view text)
{
    std::string entry = message_control_entry(code);
    // The string is cut at its first NUL, so the entry ends where the string ends.
    entry += text.substr(0, text.find('\0'));
    return entry;
}

std::string message_control_entry(uint8_t code, std::initializer_list<int32_t> values, std::string_view text)
{
    std::string entry = message_control_entry(code);
    // Each integer adds four bytes, so the integers sit at offsets 2, 6, 10, 14, and the text
    // comes after them. process_control reads the same offsets.
    for (int32_t value : values) {
        char bytes[4];
        int4_text_encode(value, bytes);
        entry.append(bytes, 4);
    }
    entry += text.substr(0, text.find('\0'));
    return entry;
}

void message_entry(std::string_view entry)
{
    // The entry is cut at its first NUL before anything else, so the backlog and the processing
    // see the same bytes.
    entry = entry.substr(0, entry.find('\0'));
    MessageState& state = message_state();
    // Entries made inside a callback or during a redisplay are not added to the backlog again.
    if (!message_script_links().in_callback() && !state.redisplaying) {
        backlog_append(console_record().backlog, entry);
        // Only text bytes count toward the text counter. Control entries add nothing.
        if (entry.empty() || entry[0] != '\x5C')
            state.text_counter += int32_t(entry.size());
    }
    message_process(entry, true);
}

void message_process(std::string_view entry, bool wait)
{
    entry = entry.substr(0, entry.find('\0'));
    // An empty entry does nothing.
    if (!entry.empty() && entry[0] == '\x5C')
        process_control(entry, wait);
    else if (!entry.empty())
        process_text(entry, wait);
}

void message_print(std::string_view text)
{
    // The console is shown before anything else, even for text that is then rejected.
    console_show();
    text = text.substr(0, text.find('\0'));
    const MessageState& state = message_state();
    // Inside a quote with SPACEINDENT on, it strips leading ASCII and full-width spaces in any
    // mix, because the quote indent already places the line.
    if (state.settings.space_indent && state.quote_on) {
        static const std::string full_space = utf8_to_sjis("　");
        for (;;) {
            if (!text.empty() && text[0] == ' ')
                text.remove_prefix(1);
            else if (text.substr(0, full_space.size()) == full_space)
                text.remove_prefix(full_space.size());
            else
                break;
        }
    }
    if (text.empty()) {
        message_script_links().report(utf8_to_sjis("内部エラー？メッセージ無し！"));
        return;
    }
    message_entry(text);
}

void message_print_line(std::string_view text)
{
    console_show();
    text = text.substr(0, text.find('\0'));
    // Empty text still ends the line.
    if (!text.empty())
        message_entry(text);
    message_entry(message_control_entry(message_code::line_end));
}

void message_line_end_statement() { message_entry(message_control_entry(message_code::line_end)); }

}  // namespace r72
