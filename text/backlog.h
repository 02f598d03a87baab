// The backlog: a 20,000-byte window of every message entry, newest last.
//
// Each entry is its bytes, a NUL and its length (without the NUL) as a
// 16-bit little-endian number; the newest entry's NUL is at 19,996 and its
// length at 19,997..19,998. Appending shifts the window left; the oldest
// bytes fall off the front and never-written space is zero. A position is
// the offset of an entry's first byte; 19,999 (backlog_end) is the place
// after the newest entry. An entry starts a page when its first byte is 0
// or it is the page-clear control (0x5C, 18).
#pragma once

#include <cstdint>
#include <string_view>

#include "text/console_record.h"

namespace r72 {

// Appends an entry (cut, at a character boundary, to what fits).
void backlog_append(uint8_t* window, std::string_view entry);
bool backlog_starts_page(const uint8_t* window, int32_t position);
// The entry at a position (up to its NUL, never past backlog_end).
std::string_view backlog_entry_at(const uint8_t* window, int32_t position);
// The first page start found walking back from `position` (entries before
// it), or `position` itself when there is none.
int32_t backlog_page_before(const uint8_t* window, int32_t position);
// The first page start found walking forward from the entry at
// `position`, or `position` itself when there is none.
int32_t backlog_page_after(const uint8_t* window, int32_t position);
// The start of the newest page.
inline int32_t backlog_newest_page(const uint8_t* window) { return backlog_page_before(window, backlog_end); }

}  // namespace r72
