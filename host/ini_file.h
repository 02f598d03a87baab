// The text form of the player's settings: INI files of sections and
// named values, kept line by line so that a rewrite leaves the player's own
// comments, order and blank lines in place.
//
//   ; comment
//   [R72SYS_SEC]
//   UseDS="1"
//   WinShow="Normal"
//   Legacy=dword:00000001
//
// A quoted value is a string (with \\, \", \n, \r, \t and \xHH escapes); an
// unquoted value is a string as written (trimmed), unless it has a typed
// prefix such as "dword:" or "hex:", which marks a value of another type.
// Section and value names are compared without regard to ASCII case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace r72 {

enum class IniLookup { missing, string, other_type };

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string_view text);

    // The string value `name` of `section` into `out`; `out` is left alone
    // unless the result is IniLookup::string.
    IniLookup get(std::string_view section, std::string_view name, std::string& out) const;
    // Sets a string value, replacing the value line of that name or adding
    // one at the end of the section (a new section goes at the end).
    void set(std::string_view section, std::string_view name, std::string_view text);

    std::string text() const;

private:
    // Index of the value line of `name` in `section`, or -1.
    int find(std::string_view section, std::string_view name) const;

    std::vector<std::string> lines_;
};

// The quoted form of a string value, as written into the file.
std::string ini_quote(std::string_view text);

}  // namespace r72
