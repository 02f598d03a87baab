// Start and reset of the video pages, and the graphics' own random
// numbers.
#pragma once

#include <cstdint>

namespace r72 {

// Once the main window exists, with its client size: checks that the
// display can show a window of that size (else an error box and the
// engine ends with -1), empties every table, makes pages 0 and 1 (24-bit,
// window size), selects page 0 as drawing target and display buffer, and
// makes the video pages the screen's picture. Calling it again starts
// afresh.
void graphics_init(int32_t width, int32_t height);

// Before every run of the game: releases the pages of 1000 and above.
void graphics_reset();

// The second random generator (page numbers, tile orders): 0..0x7FFF,
// independent of the sequence that scripts see.
int graphics_random();
// Starts the sequence again (tests).
void graphics_random_reset();

}  // namespace r72
