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
        uint32_t v = n >= 0 ? uint32_t(n) * 2 : uint32_t(-(int64_t(n) + 1)) * 2 + 1;
        for (int k = 0; k < 4; ++k) {
            bytes.push_back(uint8_t(v % 255 + 1));
            v /= 255;
        }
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
        std::vector<uint8_t> out;
        auto put32 = [&](uint32_t v) {
            for (int k = 0; k < 4; ++k)
                out.push_back(uint8_t(v >> (8 * k)));
        };
        put32(uint32_t(functions.size()));
        for (const auto& [name, offset] : functions) {
            std::string field = name;
            field.resize(32, '\0');
            out.insert(out.end(), field.begin(), field.end());
            put32(uint32_t(offset));
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    }

    std::vector<uint8_t> bytes;
    std::vector<std::pair<std::string, int32_t>> functions;
};

}  // namespace r72::test
