/*
 * Parses and serialises compiled script files. Reading checks the count against the file size and
 * copies everything after the table as the code area. It then decodes each 36-byte entry into a
 * name and an entry offset. Writing emits the same layout in table order. Both directions reject
 * entry offsets outside the code area through check_entry.
 */
#include "engine/script_file.h"

#include <algorithm>
#include <cstring>

namespace r72 {

namespace {

// Assembles four bytes, least significant first. The top byte is widened to uint32_t before its
// shift, so a high bit does not land in an int's sign bit.
uint32_t read_u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

void write_u32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// An offset equal to the code size is rejected, and so is any offset when the code area is empty.
void check_entry(const ScriptFunction& function, size_t code_size)
{
    if (function.entry >= code_size)
        throw ScriptFileError("function '" + function.name + "' starts at " + std::to_string(function.entry) +
                              ", outside the code area of " + std::to_string(code_size) + " bytes");
}

}  // namespace

ScriptFile script_file_read(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4)
        throw ScriptFileError("not a compiled script: " + std::to_string(bytes.size()) +
                              " bytes, shorter than the function count");
    const int32_t count = static_cast<int32_t>(read_u32(bytes.data()));
    if (count < 0)
        throw ScriptFileError("not a compiled script: negative function count " + std::to_string(count));
    // Dividing the remaining bytes by the entry size, rather than multiplying the count, cannot
    // overflow. With 100 bytes, (100 - 4) / 36 = 2, so a count of 3 is rejected.
    if ((bytes.size() - 4) / kFunctionEntrySize < static_cast<size_t>(count))
        throw ScriptFileError("not a compiled script: " + std::to_string(count) + " functions do not fit in " +
                              std::to_string(bytes.size()) + " bytes");

    ScriptFile file;
    const size_t code_offset = script_code_offset(static_cast<size_t>(count));
    // The size check above guarantees code_offset is at most the byte count, so the code area may
    // be empty but never starts past the end.
    file.code.assign(bytes.begin() + static_cast<std::ptrdiff_t>(code_offset), bytes.end());
    file.functions.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes.data() + 4 + kFunctionEntrySize * static_cast<size_t>(i);
        // The name must end within its 32-byte field; any bytes after the NUL in the field are
        // ignored.
        const auto* name_end = std::find(entry, entry + kFunctionNameSize, uint8_t{0});
        if (name_end == entry + kFunctionNameSize)
            throw ScriptFileError("function " + std::to_string(i) + " has a name without its terminating NUL");
        ScriptFunction function;
        function.name.assign(reinterpret_cast<const char*>(entry), static_cast<size_t>(name_end - entry));
        function.entry = read_u32(entry + kFunctionNameSize);
        check_entry(function, file.code.size());
        file.functions.push_back(std::move(function));
    }
    return file;
}

std::vector<uint8_t> script_file_write(const ScriptFile& file)
{
    std::vector<uint8_t> out;
    out.reserve(script_code_offset(file.functions.size()) + file.code.size());
    write_u32(out, static_cast<uint32_t>(file.functions.size()));
    for (const auto& function : file.functions) {
        // A name of 32 bytes or more leaves no room for the NUL. An embedded NUL would make
        // script_file_read see a shorter name.
        if (function.name.size() >= kFunctionNameSize || function.name.find('\0') != std::string::npos)
            throw ScriptFileError("function name '" + function.name + "' is longer than 31 bytes");
        check_entry(function, file.code.size());
        const size_t start = out.size();
        out.insert(out.end(), function.name.begin(), function.name.end());
        // Zero padding to 32 bytes also supplies the terminating NUL.
        out.resize(start + kFunctionNameSize, 0);
        write_u32(out, function.entry);
    }
    out.insert(out.end(), file.code.begin(), file.code.end());
    return out;
}

}  // namespace r72
