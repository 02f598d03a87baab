/*
 * Reads and writes the timed input files of headless runs. input_script_parse cuts the source into
 * lines, strips comments, splits each line into words and resolves absolute or relative times. It
 * then hands each line to parse_line, which matches the event word and appends one or two
 * InputEvents, and it stably sorts the result by time. input_event_format goes the other way,
 * turning one event back into lines that parse to the same event; text the word splitting would
 * change is written as character messages instead. virtual_key_from_name and virtual_key_name
 * share the key_names table, so a table name is read and written the same way.
 */
#include "host/headless/input_script.h"

#include "host/window_message.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "host/message_box.h"
#include "host/sjis.h"
#include "host/virtual_keys.h"
#include "host/window_message.h"

namespace r72 {

namespace {

// A key as the input file spells it; several names may share one code.
struct KeyName {
    std::string_view name;
    uint32_t code;
};

// Searched in order both ways: reading accepts every name, while writing takes the first entry
// with the code, so "enter" is written rather than "return" and "ctrl" rather than "control".
constexpr std::array key_names{
    KeyName{"enter", vk::enter},     KeyName{"return", vk::enter},   KeyName{"escape", vk::escape},
    KeyName{"esc", vk::escape},      KeyName{"space", vk::space},    KeyName{"tab", vk::tab},
    KeyName{"backspace", vk::back},  KeyName{"up", vk::up},          KeyName{"down", vk::down},
    KeyName{"left", vk::left},       KeyName{"right", vk::right},    KeyName{"home", vk::home},
    KeyName{"end", vk::end},         KeyName{"pageup", vk::prior},   KeyName{"pagedown", vk::next},
    KeyName{"insert", vk::insert},   KeyName{"delete", vk::del},     KeyName{"shift", vk::shift},
    KeyName{"ctrl", vk::control},    KeyName{"control", vk::control}, KeyName{"alt", vk::menu},
    KeyName{"capslock", vk::capital}, KeyName{"pause", vk::pause},   KeyName{"printscreen", vk::snapshot},
};

// Casts through unsigned char because tolower of a negative char other than EOF is undefined;
// names, flags and event words are matched after this lowering.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Reads a whole token as a decimal or 0x-hexadecimal integer with an optional sign, e.g. "-0x10"
// gives -16. "12ms" is refused because from_chars must consume every character, and a bare "0x" is
// not taken as hex and fails on the 'x'.
bool parse_number(std::string_view text, int64_t& out)
{
    int base = 10;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    if (negative)
        out = -out;
    return true;
}

// A mouse-button word with the event or events it makes: single words carry the same kind twice
// with pair false, and click words give a down and then an up with the same time and point.
struct Kinds {
    std::string_view word;
    InputEventKind down;
    InputEventKind up;
    bool pair;
};

constexpr std::array button_words{
    Kinds{"ldown", InputEventKind::left_down, InputEventKind::left_down, false},
    Kinds{"lup", InputEventKind::left_up, InputEventKind::left_up, false},
    Kinds{"rdown", InputEventKind::right_down, InputEventKind::right_down, false},
    Kinds{"rup", InputEventKind::right_up, InputEventKind::right_up, false},
    Kinds{"mdown", InputEventKind::middle_down, InputEventKind::middle_down, false},
    Kinds{"mup", InputEventKind::middle_up, InputEventKind::middle_up, false},
    Kinds{"click", InputEventKind::left_down, InputEventKind::left_up, true},
    Kinds{"rclick", InputEventKind::right_down, InputEventKind::right_up, true},
    Kinds{"mclick", InputEventKind::middle_down, InputEventKind::middle_up, true},
};

// Parses one non-comment line into events; false with a reason.
bool parse_line(const std::vector<std::string>& words, uint32_t time, std::vector<InputEvent>& out,
                std::string& reason)
{
    // words[0] is the time and words[1] the event, so argc counts only the arguments; the caller
    // guarantees at least two words.
    const std::string event = lower(words[1]);
    const size_t argc = words.size() - 2;
    // Reads argument `index`, counted after the event word. On failure it leaves a reason naming
    // the bad word, which the checks below keep instead of their generic usage text.
    auto number = [&](size_t index, int64_t& value) {
        if (!parse_number(words[index + 2], value)) {
            reason = "'" + words[index + 2] + "' is not a number";
            return false;
        }
        return true;
    };
    InputEvent base;
    base.time = time;

    for (const Kinds& k : button_words) {
        if (event != k.word)
            continue;
        // A lone X is refused; without X Y has_point stays false, so the formatter writes the word
        // alone again.
        if (argc != 0 && argc != 2) {
            reason = event + " takes no arguments or X Y";
            return false;
        }
        if (argc == 2) {
            int64_t x, y;
            if (!number(0, x) || !number(1, y)) return false;
            base.has_point = true;
            // Coordinates are narrowed to int here without the clamping that pad applies to its
            // stick values.
            base.x = static_cast<int>(x);
            base.y = static_cast<int>(y);
        }
        base.kind = k.down;
        out.push_back(base);
        if (k.pair) {
            base.kind = k.up;
            out.push_back(base);
        }
        return true;
    }

    if (event == "move") {
        int64_t x, y;
        if (argc != 2 || !number(0, x) || !number(1, y)) {
            if (reason.empty()) reason = "move takes X Y";
            return false;
        }
        base.kind = InputEventKind::move;
        base.has_point = true;
        base.x = static_cast<int>(x);
        base.y = static_cast<int>(y);
        out.push_back(base);
        return true;
    }
    if (event == "wheel") {
        if (argc != 1 || !number(0, base.value)) {
            if (reason.empty()) reason = "wheel takes DELTA";
            return false;
        }
        base.kind = InputEventKind::wheel;
        out.push_back(base);
        return true;
    }
    if (event == "key" || event == "keydown" || event == "keyup") {
        if (argc != 1) {
            reason = event + " takes one KEY";
            return false;
        }
        // KEY is looked up case-insensitively; "key" gives key_down and then key_up at the same
        // time, an order the stable sort keeps.
        int code = virtual_key_from_name(words[2]);
        if (code < 0) {
            reason = "unknown key '" + words[2] + "'";
            return false;
        }
        base.value = code;
        if (event != "keyup") {
            base.kind = InputEventKind::key_down;
            out.push_back(base);
        }
        if (event != "keydown") {
            base.kind = InputEventKind::key_up;
            out.push_back(base);
        }
        return true;
    }
    if (event == "text") {
        if (argc == 0) {
            reason = "text takes the characters to type";
            return false;
        }
        base.kind = InputEventKind::text;
        // The words are joined again with single spaces, so doubled spaces and spaces at the ends
        // are lost; input_event_format checks for exactly this before writing a text line.
        for (size_t i = 2; i < words.size(); ++i)
            base.text += (i > 2 ? " " : "") + words[i];
        out.push_back(base);
        return true;
    }
    if (event == "pad") {
        if (argc != 1 && argc != 3) {
            reason = "pad takes BUTTONS [X Y]";
            return false;
        }
        // X and Y default to 0 and are clamped to the stick range, e.g. 40000 becomes 32767.
        // has_point is not set; the formatter always writes both numbers.
        int64_t x = 0, y = 0;
        if (!number(0, base.value)) return false;
        if (argc == 3 && (!number(1, x) || !number(2, y))) return false;
        base.kind = InputEventKind::pad;
        base.x = static_cast<int>(std::clamp<int64_t>(x, -32768, 32767));
        base.y = static_cast<int>(std::clamp<int64_t>(y, -32768, 32767));
        out.push_back(base);
        return true;
    }
    if (event == "caps" || event == "focus") {
        // Any argument count other than one yields an empty flag, which the on/off test refuses
        // along with every other word.
        const std::string flag = argc == 1 ? lower(words[2]) : "";
        if (flag != "on" && flag != "off") {
            reason = event + " takes on or off";
            return false;
        }
        base.kind = event == "caps" ? InputEventKind::caps : InputEventKind::focus;
        // value is 1 for on and 0 for off.
        base.value = flag == "on";
        out.push_back(base);
        return true;
    }
    if (event == "close" || event == "unplug") {
        if (argc != 0) {
            reason = event + " takes no arguments";
            return false;
        }
        base.kind = event == "close" ? InputEventKind::close : InputEventKind::unplug;
        out.push_back(base);
        return true;
    }
    if (event == "message") {
        if (argc != 1 && argc != 3) {
            reason = "message takes ID [W L]";
            return false;
        }
        // With only an ID, wparam and lparam stay 0.
        if (!number(0, base.value)) return false;
        if (argc == 3 && (!number(1, base.wparam) || !number(2, base.lparam))) return false;
        base.kind = InputEventKind::message;
        out.push_back(base);
        return true;
    }
    if (event == "menu") {
        if (argc != 1) {
            reason = "menu takes ID";
            return false;
        }
        // A menu choice becomes a command message, with value wm::command, wparam the command ID
        // and lparam 0; the formatter writes it back as a message line.
        if (!number(0, base.wparam)) return false;
        base.kind = InputEventKind::message;
        base.value = wm::command;
        out.push_back(base);
        return true;
    }
    if (event == "answer") {
        const std::string word = argc == 1 ? lower(words[2]) : "";
        // The word is compared with box_answer_name of each answer, and value keeps the enum value
        // so the formatter can name it again.
        for (BoxAnswer answer : {BoxAnswer::ok, BoxAnswer::cancel, BoxAnswer::yes, BoxAnswer::no}) {
            if (word == box_answer_name(answer)) {
                base.kind = InputEventKind::answer;
                base.value = static_cast<int64_t>(answer);
                out.push_back(base);
                return true;
            }
        }
        reason = "answer takes ok, cancel, yes or no";
        return false;
    }
    reason = "unknown event '" + words[1] + "'";
    return false;
}

}  // namespace

// Tries in order the name table, one letter, one digit, f1..f24, and then a numeric code 1..255. A
// single digit is therefore always the digit key: "5" gives vk::key_0 + 5, while "0x05" gives code
// 5. "f0" and "f25" fail the F range and then also fail as numbers, giving -1.
int virtual_key_from_name(std::string_view name)
{
    const std::string key = lower(name);
    for (const KeyName& entry : key_names)
        if (entry.name == key)
            return static_cast<int>(entry.code);
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
        return vk::key_a + (key[0] - 'a');
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9')
        return vk::key_0 + (key[0] - '0');
    if (key.size() >= 2 && key[0] == 'f' && std::isdigit(static_cast<unsigned char>(key[1]))) {
        int64_t n = 0;
        if (parse_number(std::string_view(key).substr(1), n) && n >= 1 && n <= 24)
            return static_cast<int>(vk::f1 + n - 1);
    }
    int64_t code = 0;
    if (parse_number(key, code) && code > 0 && code < 256)
        return static_cast<int>(code);
    return -1;
}

std::string virtual_key_name(uint32_t code)
{
    // Letters, digits and F keys are checked before the table so they get their short names. Any
    // other code is written as two hex digits of its low byte, e.g. 0xC0 gives "0xC0", which
    // virtual_key_from_name reads as a number.
    if (code >= vk::key_a && code < vk::key_a + 26)
        return std::string(1, static_cast<char>('a' + (code - vk::key_a)));
    if (code >= vk::key_0 && code < vk::key_0 + 10)
        return std::string(1, static_cast<char>('0' + (code - vk::key_0)));
    if (code >= vk::f1 && code < vk::f1 + 24)
        return "f" + std::to_string(code - vk::f1 + 1);
    for (const KeyName& entry : key_names)
        if (entry.code == code)
            return std::string(entry.name);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", code & 0xFFu);
    return hex;
}

namespace {

// True when the words of a text line give `text` back: no comment mark,
// nothing the word splitting would drop or merge.
bool text_fits_a_line(std::string_view text)
{
    // Empty text, spaces at the ends or in a row would not survive the word splitting, and '#'
    // would start a comment; control characters and DEL are refused too.
    if (text.empty() || text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string_view::npos)
        return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        return c == '#' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F;
    });
}

// The word of one mouse-button event; click words never come back, since parsing already split
// them into a down and an up.
const char* button_word(InputEventKind kind)
{
    switch (kind) {
    case InputEventKind::left_down: return "ldown";
    case InputEventKind::left_up: return "lup";
    case InputEventKind::right_down: return "rdown";
    case InputEventKind::right_up: return "rup";
    case InputEventKind::middle_down: return "mdown";
    case InputEventKind::middle_up: return "mup";
    default: return nullptr;
    }
}

// Non-negative values print as uppercase hex (256 gives "0x100") and negative ones in decimal
// ("-1"), both forms that parse_number reads back.
std::string hex(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, value < 0 ? "%lld" : "0x%llX", static_cast<long long>(value));
    return text;
}

}  // namespace

std::string input_event_format(const InputEvent& event)
{
    // The time is absolute and carries its trailing space, so every line, including each character
    // message below, reads back at the same millisecond.
    const std::string time = std::to_string(event.time) + " ";
    const std::string point = " " + std::to_string(event.x) + " " + std::to_string(event.y);
    auto on_off = [](int64_t value) { return value ? " on" : " off"; };
    std::string line;
    switch (event.kind) {
    case InputEventKind::move: line = "move" + point; break;
    case InputEventKind::left_down:
    case InputEventKind::left_up:
    case InputEventKind::right_down:
    case InputEventKind::right_up:
    case InputEventKind::middle_down:
    case InputEventKind::middle_up:
        // Buttons write X Y only when the parsed line had them.
        line = std::string(button_word(event.kind)) + (event.has_point ? point : "");
        break;
    case InputEventKind::wheel: line = "wheel " + std::to_string(event.value); break;
    case InputEventKind::key_down: line = "keydown " + virtual_key_name(static_cast<uint32_t>(event.value)); break;
    case InputEventKind::key_up: line = "keyup " + virtual_key_name(static_cast<uint32_t>(event.value)); break;
    case InputEventKind::text:
        if (text_fits_a_line(event.text)) {
            line = "text " + event.text;
            break;
        } else {
            // Each Shift-JIS byte becomes a character message with the byte as wparam and 1 as
            // lparam; the lines already end in newlines, so they are returned whole.
            std::string lines;
            for (unsigned char byte : utf8_to_sjis(event.text))
                lines += time + "message " + hex(wm::character) + " " + hex(byte) + " 1\n";
            return lines;
        }
    case InputEventKind::pad:
        // pad always writes X and Y; a line that gave only BUTTONS still reads back the same,
        // because omitted X and Y are 0.
        line = "pad " + hex(event.value) + " " + std::to_string(event.x) + " " + std::to_string(event.y);
        break;
    case InputEventKind::unplug: line = "unplug"; break;
    case InputEventKind::caps: line = std::string("caps") + on_off(event.value); break;
    case InputEventKind::focus: line = std::string("focus") + on_off(event.value); break;
    case InputEventKind::close: line = "close"; break;
    case InputEventKind::message:
        line = "message " + hex(event.value) + " " + hex(event.wparam) + " " + hex(event.lparam);
        break;
    case InputEventKind::answer:
        line = std::string("answer ") + box_answer_name(static_cast<BoxAnswer>(event.value));
        break;
    }
    return time + line + "\n";
}

// On failure `out` keeps the events of the lines before the bad one, and `error` names the line
// counted from 1 over all lines, blank and comment lines included.
bool input_script_parse(std::string_view source, std::vector<InputEvent>& out, std::string& error)
{
    out.clear();
    uint32_t previous = 0;
    int line_number = 0;
    size_t start = 0;
    // Runs while start <= size so a last line without a newline is still read; a source ending in
    // '\n' gives one more empty line, which the empty-words check skips.
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos)
            end = source.size();
        std::string_view line = source.substr(start, end - start);
        start = end + 1;
        ++line_number;
        // Everything from the first '#' is a comment, even inside a text line.
        if (auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);

        std::vector<std::string> words;
        // Splitting on whitespace also drops the '\r' of CRLF lines.
        std::istringstream stream{std::string(line)};
        for (std::string word; stream >> word;)
            words.push_back(word);
        if (words.empty())
            continue;

        auto fail = [&](const std::string& reason) {
            error = "input line " + std::to_string(line_number) + ": " + reason;
            return false;
        };
        if (words.size() < 2)
            return fail("expected TIME EVENT");
        // A '+' makes the time relative to the resolved time of the previous event line, so "1000
        // ..." followed by "+250 ..." gives 1250. previous starts at 0, so a leading "+100" means
        // 100.
        std::string_view time_text = words[0];
        const bool relative = time_text.starts_with('+');
        if (relative)
            time_text.remove_prefix(1);
        int64_t time = 0;
        // Times are limited to 0..0xFFFFFFF ms before and after adding, so the sum always fits
        // uint32_t.
        if (!parse_number(time_text, time) || time < 0 || time > 0xFFFFFFF)
            return fail("'" + words[0] + "' is not a time in milliseconds");
        if (relative)
            time += previous;
        if (time > 0xFFFFFFF)
            return fail("time out of range");
        previous = static_cast<uint32_t>(time);

        std::string reason;
        if (!parse_line(words, previous, out, reason))
            return fail(reason);
    }
    // Orders by time but keeps file order among equal times, so a down stays before its up and
    // absolute times may appear out of order in the file.
    std::stable_sort(out.begin(), out.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return true;
}

}  // namespace r72
