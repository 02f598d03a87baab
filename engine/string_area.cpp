/*
 * Keeps script texts and arrays in the fixed blocks of game_state.strings. A block is free when
 * its first byte is free_mark. A text fills one block and ends with a NUL. An array takes
 * consecutive blocks, each tagged in its first word and holding 15 elements after the tag.
 * string_new and array_new first run collect_strings, which frees every block not reachable from a
 * global or live local variable, and then take the lowest free block or run of blocks.
 */
#include "engine/string_area.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "engine/game_state.h"
#include "engine/interpreter_state.h"
#include "engine/random.h"
#include "engine/script_error.h"
#include "engine/variables.h"
#include "host/sjis.h"

namespace r72 {

namespace {

// A block is known to be free only by this first byte; the rest of a freed block keeps its old
// bytes.
constexpr uint8_t free_mark = 0xFF;

uint8_t* block(int index) { return game_state.strings[index]; }
bool block_free(int index) { return block(index)[0] == free_mark; }

uint32_t word_of(const char (&text)[4])
{
    // Packs the three bytes low byte first, so the top byte is zero and the tag reads back as
    // three characters and a NUL.
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16;
}

// Tag of the k-th block of an array: "DIM", then "Ds0".."Ds9", "DsA".."DsT".
uint32_t array_tag(int k)
{
    // k runs from 1 to array_max_blocks - 1 (30) after the head, so digits[k - 1] covers '0'..'T';
    // for example k = 11 gives "DsA".
    if (k == 0)
        return word_of("DIM");
    constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRST";
    return uint32_t('D') | uint32_t('s') << 8 | uint32_t(uint8_t(digits[k - 1])) << 16;
}

uint32_t block_word(int index, int position)
{
    uint32_t word;
    std::memcpy(&word, block(index) + 4 * position, 4);
    return word;
}

void set_block_word(int index, int position, uint32_t word) { std::memcpy(block(index) + 4 * position, &word, 4); }

void mark_handle(int32_t value, std::array<bool, string_block_count>& marked)
{
    if (!is_string_handle(value))
        return;
    int first = value - string_handle_base;
    marked[first] = true;
    // Only an array head carries the "DIM" tag; the blocks after it are marked while their tags
    // continue in sequence, up to array_max_blocks.
    if (block_word(first, 0) != array_tag(0))
        return;
    for (int k = 1; k < array_max_blocks && first + k < string_block_count; ++k) {
        if (block_word(first + k, 0) != array_tag(k))
            break;
        marked[first + k] = true;
    }
}

void mark_table(const VarEntry* entries, int count, std::array<bool, string_block_count>& marked)
{
    // Scanning stops at the first empty name, so only the dense run of entries at the front of a
    // table is seen.
    for (int i = 0; i < count && entries[i].name[0] != '\0'; ++i)
        mark_handle(entries[i].value, marked);
}

// The block of element `index` of the array at `handle`, or -1.
int element_block(int32_t handle, int32_t index)
{
    if (index < 0 || index >= array_max_elements)
        return -1;
    // The arithmetic is done in int64_t so a stray handle cannot overflow. Index 20 gives block
    // first + 1, and array_get reads word 1 + 20 % 15 = 6 of it.
    int64_t b = int64_t(handle) - string_handle_base + index / array_block_elements;
    // The tag check rejects a text handle, an index past the array's last block, or a block since
    // reused.
    if (b < 0 || b >= string_block_count || block_word(int(b), 0) != array_tag(index / array_block_elements))
        return -1;
    return int(b);
}

void report_bad_array() { script_error_report(utf8_to_sjis("配列ＩＤの失格です！")); }

std::string temp_name(int number)
{
    char name[24];
    std::snprintf(name, sizeof name, "@@@tmp@@@%04d", number);
    return name;
}

}  // namespace

void string_area_clear() { std::memset(game_state.strings, free_mark, sizeof game_state.strings); }

void collect_strings()
{
    if (interp.reading_arguments)
        return;
    std::array<bool, string_block_count> marked{};
    mark_table(game_state.globals, global_var_count, marked);
    // Locals count only for levels 0 through game_state.level; deeper frames are treated as dead.
    for (int level = 0; level <= game_state.level && level < frame_count; ++level)
        mark_table(game_state.locals[level], local_var_count, marked);
    for (int i = 0; i < string_block_count; ++i)
        if (!marked[i])
            block(i)[0] = free_mark;
}

int32_t string_new(std::string_view text)
{
    text = text.substr(0, std::min(text.size(), string_text_max));
    // Collection runs before every allocation, so a handle held only outside variables can have
    // its block handed out again by this call.
    collect_strings();
    int index = 0;
    while (index < string_block_count && !block_free(index))
        ++index;
    if (index == string_block_count) {
        script_error_report(utf8_to_sjis("文字列領域オーバー : 文字列の使用が多すぎます"));
        // When every block is in use, the error is reported and block 0 is overwritten, whatever
        // it held.
        index = 0;
    }
    if (!text.empty())
        std::memcpy(block(index), text.data(), text.size());
    // At most 63 bytes are copied, so the NUL always fits in the 64-byte block.
    block(index)[text.size()] = '\0';
    return string_handle_base + index;
}

int string_get(int32_t handle, std::string& out)
{
    out.clear();
    if (is_string_handle(handle)) {
        const char* text = reinterpret_cast<const char*>(block(handle - string_handle_base));
        // strnlen bounds the read at 63 bytes even if a block lost its NUL.
        out.assign(text, strnlen(text, string_text_max));
        return 0;
    }
    // Handle 0 is the empty text: it yields -1 without a report.
    if (handle != 0)
        script_error_report(utf8_to_sjis("文字列の代わりの変数パラメータの失格です！"));
    return -1;
}

std::string string_text(int32_t handle)
{
    std::string text;
    string_get(handle, text);
    return text;
}

int32_t array_new(int32_t n)
{
    if (n > array_max_elements) {
        char message[96];
        std::snprintf(message, sizeof message, "配列領域登録エラー : %d*15のまとまった配列が取れません",
                      (n - 1) / array_block_elements + 1);
        script_error_report(utf8_to_sjis(message));
        return 0;
    }
    // Each block holds 15 elements, so n = 15 takes 1 block and n = 16 takes 2; n of 0 or below
    // still takes one block.
    const int blocks = n <= 1 ? 1 : (n - 1) / array_block_elements + 1;
    collect_strings();
    int first = 0;
    // First fit: the first run of `blocks` consecutive free blocks wins.
    for (; first + blocks <= string_block_count; ++first) {
        int k = 0;
        while (k < blocks && block_free(first + k))
            ++k;
        if (k == blocks)
            break;
    }
    if (first + blocks > string_block_count) {
        char message[96];
        std::snprintf(message, sizeof message, "配列領域登録エラー : %d*15のまとまった配列が取れません", blocks);
        script_error_report(utf8_to_sjis(message));
        // With no free run left, the last `blocks` blocks of the area are overwritten.
        first = string_block_count - blocks;
    }
    for (int k = 0; k < blocks; ++k) {
        // Zeroing the block makes every element 0 and also clears the free mark before the tag is
        // written.
        std::memset(block(first + k), 0, string_block_size);
        set_block_word(first + k, 0, array_tag(k));
    }
    return string_handle_base + first;
}

int32_t array_get(int32_t handle, int32_t index)
{
    int b = element_block(handle, index);
    if (b < 0) {
        report_bad_array();
        return -1;
    }
    return int32_t(block_word(b, 1 + index % array_block_elements));
}

void array_set(int32_t handle, int32_t index, int32_t value)
{
    int b = element_block(handle, index);
    if (b < 0) {
        report_bad_array();
        return;
    }
    set_block_word(b, 1 + index % array_block_elements, uint32_t(value));
}

int temp_string_new(std::string_view text)
{
    int number;
    // Draws numbers until the name is unused. A freed number has value 0, so it can be drawn
    // again.
    do
        number = library_random() % 10000;
    while (var_get(temp_name(number), game_state.level) != 0);
    // The name starts with '@', so var_set stores it in the global table and the level has no
    // effect.
    var_set(temp_name(number), string_new(text), game_state.level);
    return number;
}

int32_t temp_string_get(int number) { return var_get(temp_name(number), game_state.level); }

void temp_string_free(int number) { var_set(temp_name(number), 0, game_state.level); }

}  // namespace r72
