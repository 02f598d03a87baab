/*
 * Keeps an INI text as its lines, so settings can be read and rewritten without disturbing
 * comments, order or unrelated lines. find walks the lines, tracking whether the current section
 * matches, and returns the first matching key. get decodes that line's value, and set either
 * replaces the line or inserts a new quoted one. Section and key names compare case-insensitively
 * in ASCII, and text() joins the lines back with '\n'.
 */
#include "host/ini_file.h"

#include <algorithm>
#include <cstdio>

namespace r72 {

namespace {

bool same_name(std::string_view a, std::string_view b)
{
    // ranges::equal also requires equal lengths; only A-Z are folded, and every other byte must
    // match exactly.
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string_view trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool is_comment(std::string_view line)
{
    line = trim(line);
    return line.empty() || line.front() == ';' || line.front() == '#';
}

// The section name of a "[name]" line.
bool section_header(std::string_view line, std::string_view& name)
{
    line = trim(line);
    // A header needs '[' first and a ']' somewhere, and anything after ']' is ignored, so "[Game]
    // ; x" names Game.
    if (line.size() < 2 || line.front() != '[')
        return false;
    const size_t end = line.find(']');
    if (end == std::string_view::npos)
        return false;
    name = trim(line.substr(1, end - 1));
    return true;
}

// The name and the raw value of a "name=value" line.
bool value_line(std::string_view line, std::string_view& name, std::string_view& value)
{
    // Blank, ';' and '#' lines are not values; the name is what precedes the first '=', so a value
    // may itself contain '='.
    if (is_comment(line))
        return false;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    name = trim(line.substr(0, equals));
    value = trim(line.substr(equals + 1));
    return !name.empty();
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Starts after the opening quote and stops at the first unescaped quote, dropping anything after
// it. \x needs two hex digits, e.g. \x41 gives 'A'; otherwise the 'x' is kept as a plain
// character.
std::string unquote(std::string_view quoted)
{
    std::string out;
    for (size_t i = 1; i < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '"')
            break;
        if (c == '\\' && i + 1 < quoted.size()) {
            c = quoted[++i];
            switch (c) {
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case 'x':
                if (i + 2 < quoted.size() && hex_digit(quoted[i + 1]) >= 0 && hex_digit(quoted[i + 2]) >= 0) {
                    c = static_cast<char>(hex_digit(quoted[i + 1]) * 16 + hex_digit(quoted[i + 2]));
                    i += 2;
                }
                break;
            default: break;  // \\ and \" stand for themselves
            }
        }
        out += c;
    }
    return out;
}

// "dword:", "qword:", "hex:" and "hex(N):" mark values that are not strings.
bool typed_value(std::string_view value)
{
    // Only the text before the first colon is checked, so a plain value like C:\dir stays a
    // string, and "hex()" is too short to count as typed.
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view type = value.substr(0, colon);
    if (same_name(type, "dword") || same_name(type, "qword") || same_name(type, "hex"))
        return true;
    return type.size() > 5 && same_name(type.substr(0, 4), "hex(") && type.back() == ')';
}

}  // namespace

// Escapes backslash, quote and control characters so that unquote reads the text back exactly,
// while bytes from 0x80 up pass unchanged; a"b followed by a newline becomes "a\"b\n", quotes
// included.
std::string ini_quote(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Splits on '\n' and drops one trailing '\r' per line. A final '\n' adds no empty line, because
// the loop stops when nothing is left, so text() gives back the same lines.
IniFile::IniFile(std::string_view text)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines_.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

int IniFile::find(std::string_view section, std::string_view name) const
{
    // When a section appears more than once, each occurrence is searched and the first match wins.
    bool inside = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string_view header, key, value;
        if (section_header(lines_[i], header))
            inside = same_name(header, section);
        else if (inside && value_line(lines_[i], key, value) && same_name(key, name))
            return static_cast<int>(i);
    }
    return -1;
}

IniLookup IniFile::get(std::string_view section, std::string_view name, std::string& out) const
{
    const int index = find(section, name);
    if (index < 0)
        return IniLookup::missing;
    std::string_view key, value;
    value_line(lines_[index], key, value);
    // Quoted values are unescaped; typed values leave `out` untouched and report other_type;
    // anything else is taken trimmed, as it stands.
    if (!value.empty() && value.front() == '"')
        out = unquote(value);
    else if (typed_value(value))
        return IniLookup::other_type;
    else
        out = std::string(value);
    return IniLookup::string;
}

void IniFile::set(std::string_view section, std::string_view name, std::string_view text)
{
    std::string line = std::string(name) + "=" + ini_quote(text);
    const int index = find(section, name);
    // An existing key is rewritten in place, always quoted and with the name spelled as the caller
    // gave it.
    if (index >= 0) {
        lines_[index] = std::move(line);
        return;
    }
    // After the last value or comment of the section, before the blank
    // lines that part it from the next one.
    int insert_at = -1;
    bool inside = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string_view header;
        if (section_header(lines_[i], header)) {
            inside = same_name(header, section);
            if (inside)
                insert_at = static_cast<int>(i) + 1;
        } else if (inside && !trim(lines_[i]).empty()) {
            insert_at = static_cast<int>(i) + 1;
        }
    }
    // insert_at ends after the last non-blank line of the section's last occurrence, or right
    // after its header when the section holds nothing.
    if (insert_at >= 0) {
        lines_.insert(lines_.begin() + insert_at, std::move(line));
        return;
    }
    // A missing section is appended, with a blank line before it unless the file is empty or
    // already ends with a blank line.
    if (!lines_.empty() && !trim(lines_.back()).empty())
        lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(line));
}

std::string IniFile::text() const
{
    std::string out;
    for (const std::string& line : lines_)
        out += line + "\n";
    return out;
}

}  // namespace r72
