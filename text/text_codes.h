// The script codes of the text subsystem and the links it takes from the
// script engine and its neighbours.
#pragma once

namespace r72 {

// Registers the statement and value handlers, fills the message window's
// script links, binds the console record to the game state and starts the
// glyph renderer.
void text_codes_install();
// The per-game reset: before $cb_init (nothing to do yet) and after it
// (the font check and the message window reset).
void text_after_init();

}  // namespace r72
