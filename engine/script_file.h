// Compiled script files (.hgo), after unpacking: a function count, a
// function table of 36-byte entries (a NUL-terminated name of at most 31
// bytes and the entry offset counted from the start of the code area), then
// the code area. All integers are 32-bit little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace r72 {

inline constexpr size_t kFunctionEntrySize = 36;
inline constexpr size_t kFunctionNameSize = 32;  // the NUL included

struct ScriptFunction {
    std::string name;
    uint32_t entry = 0;  // offset into the code area
};

struct ScriptFile {
    std::vector<ScriptFunction> functions;  // in table order
    std::vector<uint8_t> code;              // the code area
};

class ScriptFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks the layout and splits the file. Throws ScriptFileError naming what
// is wrong: a file shorter than its table, a negative count, a name without
// its NUL, an entry offset outside the code area.
ScriptFile script_file_read(std::span<const uint8_t> bytes);

// The file's bytes. Throws ScriptFileError for a name of 32 bytes or more,
// or an entry offset outside the code area.
std::vector<uint8_t> script_file_write(const ScriptFile& file);

// Offset of the code area in a file with count functions.
inline constexpr size_t script_code_offset(size_t count) { return 4 + kFunctionEntrySize * count; }

}  // namespace r72
