// Texts and arrays: 128 blocks of 64 bytes in the state block. A variable
// holds a handle, 0x7FFF0000 + the block index; 0 is the empty text. The
// collector frees every block that no global or live local variable
// refers to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace r72 {

constexpr int32_t string_handle_base = 0x7FFF0000;
constexpr size_t string_text_max = 63;
constexpr int array_block_elements = 15;
constexpr int array_max_blocks = 31;
constexpr int array_max_elements = array_block_elements * array_max_blocks;  // 465

inline bool is_string_handle(int32_t value) { return (value & ~0x7F) == string_handle_base; }

// All blocks free.
void string_area_clear();
// Frees the blocks that no variable refers to (skipped while a call's
// arguments are being read).
void collect_strings();

// A new block holding the text cut to 63 bytes.
int32_t string_new(std::string_view text);
// The text of a handle: 0 for a handle, -1 for 0 (empty text) or a value
// that is not a handle (reported).
int string_get(int32_t handle, std::string& out);
// The text of a handle, without the result code.
std::string string_text(int32_t handle);

// A new array of `n` elements, all 0.
int32_t array_new(int32_t n);
// Element `index`; -1 (reported) for a bad handle or index.
int32_t array_get(int32_t handle, int32_t index);
void array_set(int32_t handle, int32_t index, int32_t value);

// Temporary texts handed to callbacks: global variables "@@@tmp@@@%04d".
int temp_string_new(std::string_view text);
int32_t temp_string_get(int number);
void temp_string_free(int number);

}  // namespace r72
