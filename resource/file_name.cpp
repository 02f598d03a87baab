/*
 * Splits and recases Shift-JIS file names one character at a time. sjis_double_at tells where a
 * two-byte character starts, and both split_name and the case changers step over its trail byte,
 * which may equal a backslash or a letter. file_name_part builds on split_name, and valid_utf8
 * checks the other encoding a name may come in.
 */
#include "resource/file_name.h"

namespace r72 {

namespace {

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

// Letters a-z or A-Z changed by `change`, double-byte characters skipped.
template <typename Change>
std::string change_single_bytes(std::string_view text, Change change)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        // Both bytes of a double-byte character are left alone. A lead byte at the end of the text
        // has no trail, so it is passed to `change` like any other byte, which leaves it
        // unchanged.
        if (sjis_double_at(out, i))
            ++i;
        else
            out[i] = change(out[i]);
    }
    return out;
}

}  // namespace

bool sjis_lead_byte(uint8_t byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool sjis_double_at(std::string_view text, size_t at)
{
    // A lead byte in the last position is not a double-byte character, so callers treat it as a
    // single byte.
    if (at + 1 >= text.size() || !sjis_lead_byte(static_cast<uint8_t>(text[at]))) return false;
    const auto trail = static_cast<uint8_t>(text[at + 1]);
    return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
}

NameParts split_name(std::string_view name)
{
    NameParts parts;
    // A lead byte before ':' is not taken as a drive letter.
    if (name.size() >= 2 && name[1] == ':' && !sjis_lead_byte(static_cast<uint8_t>(name[0]))) {
        parts.drive = name.substr(0, 2);
        name.remove_prefix(2);
    }
    // The last separator and the last dot after it, walking character by
    // character so that trail bytes are never taken for either.
    size_t directory_end = 0;
    size_t last_dot = std::string_view::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (sjis_double_at(name, i)) {
            ++i;
        } else if (is_separator(name[i])) {
            directory_end = i + 1;
            // A separator cancels any dot seen before it, so "a.b\c" gives the base "c" and an
            // empty extension.
            last_dot = std::string_view::npos;
        } else if (name[i] == '.') {
            last_dot = i;
        }
    }
    parts.directory = name.substr(0, directory_end);
    // Examples: "abc..txt" gives the base "abc." and the extension ".txt". ".hgo" gives an empty
    // base, and "dir\" gives an empty base and an empty extension.
    const size_t base_end = last_dot == std::string_view::npos ? name.size() : last_dot;
    parts.base = name.substr(directory_end, base_end - directory_end);
    parts.extension = name.substr(base_end);
    return parts;
}

std::string_view file_name_part(std::string_view name)
{
    const NameParts parts = split_name(name);
    return name.substr(parts.drive.size() + parts.directory.size());
}

std::string sjis_upper(std::string_view text)
{
    // 32 is the distance between ASCII lower case and upper case.
    return change_single_bytes(text, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
}

std::string sjis_lower(std::string_view text)
{
    return change_single_bytes(text, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
}

bool valid_utf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t extra = 0;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        else
            return false;
        // A sequence cut off by the end of the text is invalid. For example, with extra 2 at i =
        // size - 2, i + extra equals size, so the function returns false.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace r72
