// The already-read data: for every byte position of every scenario script,
// whether the interpreter ever executed a statement there. One block in
// memory, loaded at start and written at exit, the file "%s98.SAW" byte
// for byte: a 16-byte magic, 512 file entries, the size of the bit area
// and the bit area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace r72 {

constexpr int read_data_entry_count = 512;
constexpr size_t read_data_name_size = 32;
constexpr size_t read_data_header_size = 16 + read_data_entry_count * 44 + 4;  // 22,548
inline constexpr char read_data_magic[16] = "R72SYS AR-data.";
constexpr int exclusion_capacity = 64;
constexpr size_t exclusion_name_max = 15;

// A file's bytes as a block: false (and `block` untouched) for a file that
// is not one, has entries outside its bit area, or is cut short.
bool read_data_parse(std::string_view bytes, std::vector<uint8_t>& block);

// The file: loaded at start (a fresh block when missing or foreign),
// written at exit, reset by code 0x112B.
void ar_load();
// 0 written or skipped, 1 failed (reported).
int ar_write();
void ar_reset();
// A script file was read: its entry is made, or dropped and made again
// when its length changed.
void ar_register(std::string_view name, int32_t length);

// Marks the current position; a position read before can latch the
// read-skip mode (see the source).
void mark_read();
// Nonzero while the read-skip mode is requested and the position of the
// innermost tracked frame is read.
int read_skip_hit();
// Whether the position `pc` of file `name` is marked (tests and tools).
bool read_data_marked(std::string_view name, int32_t pc);
const std::vector<uint8_t>& read_data_block();

// Code 0x1129: a file (its replaced name) that is never tracked.
void read_data_exclude(std::string_view name);
// Forgets the block and the exclusion list (tests).
void read_data_forget();

}  // namespace r72
