// Script callbacks: the engine calls named script functions with integer
// arguments (texts as string handles) at fixed moments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace r72 {

// Calls `name` and returns the last value of its loop, or 0 when it was not
// called. mode nonzero: the current file first, then the resident files;
// mode 0: only the resident files, and nothing from a resident frame.
// Argument slots filled: 10 for mode below 2, else max(10, mode / 2).
int32_t script_callback(std::string_view name, int mode, std::span<const int32_t> arguments);
inline int32_t script_callback(std::string_view name, int mode, std::initializer_list<int32_t> arguments = {})
{
    return script_callback(name, mode, std::span<const int32_t>(arguments.begin(), arguments.size()));
}
// -1 when the function does not exist (current file first), else
// script_callback(name, 1, arguments).
int32_t script_callback_optional(std::string_view name, std::initializer_list<int32_t> arguments = {});

}  // namespace r72
