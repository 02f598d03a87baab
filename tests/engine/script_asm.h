// A small assembler for the tests: writes command codes, literals, strings
// and expressions in the script file encoding, and packs functions into a
// compiled script file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bytecode.h"
#include "engine/script_file.h"

namespace r72::test {

class ScriptAsm {
public:
    ScriptAsm& code(uint16_t c)
    {
        bytes.push_back(uint8_t(c >> 8));
        bytes.push_back(uint8_t(c));
        return *this;
    }
    ScriptAsm& literal(int32_t n)
    {
        const auto encoded = r72::encode_literal(n);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
        return *this;
    }
    ScriptAsm& text(std::string_view s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    ScriptAsm& byte(uint8_t b)
    {
        bytes.push_back(b);
        return *this;
    }
    // Expression items.
    ScriptAsm& begin() { return code(0x0101); }
    ScriptAsm& end() { return code(0x0102); }
    ScriptAsm& num(int32_t n) { return code(0x0110).literal(n); }
    ScriptAsm& var(std::string_view name) { return code(0x0120).text(name); }
    ScriptAsm& op(uint16_t c) { return code(c); }
    ScriptAsm& value_call(uint16_t c) { return code(0x0130).text("").code(c); }
    // 0x0101 n 0x0102: a whole value operand.
    ScriptAsm& value(int32_t n) { return begin().num(n).end(); }
    // An expression statement `name = n`.
    ScriptAsm& assign(std::string_view name, int32_t n) { return begin().var(name).num(n).op(0x0210).end(); }
    ScriptAsm& args(std::initializer_list<int32_t> values)
    {
        for (int32_t v : values)
            code(0x01F0).value(v);
        return code(0x01F1);
    }
    // A literal whose value is patched later (jump targets).
    size_t placeholder()
    {
        size_t at = bytes.size();
        literal(0);
        return at;
    }
    void patch(size_t at, int32_t n)
    {
        ScriptAsm a;
        a.literal(n);
        std::copy(a.bytes.begin(), a.bytes.end(), bytes.begin() + long(at));
    }
    int32_t pc() const { return int32_t(bytes.size()); }
    // Marks the start of a function.
    ScriptAsm& function(std::string name)
    {
        functions.emplace_back(std::move(name), pc());
        return *this;
    }

    // The compiled file: count, function table, code area.
    std::vector<uint8_t> file() const
    {
        r72::ScriptFile file;
        for (const auto& [name, offset] : functions)
            file.functions.push_back({name, uint32_t(offset)});
        file.code = bytes;
        return r72::script_file_write(file);
    }

    std::vector<uint8_t> bytes;
    std::vector<std::pair<std::string, int32_t>> functions;
};

}  // namespace r72::test
