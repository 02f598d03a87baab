// The pointer's look over the main window. The input layer shows the
// stored cursor again on every pointer move; hiding swaps in the blank
// cursor and remembers what to bring back.
#pragma once

namespace r72 {

enum class Cursor {
    arrow,  // the standard arrow (set by the start-up)
    blank,  // "NONE_CURSOR": nothing is drawn
};

// Stores the cursor and shows it.
void cursor_set(Cursor cursor);
Cursor cursor_get();
// Remembers the current cursor (only when nothing is remembered yet, so
// that hiding twice still brings back the cursor from before the first
// hide) and shows the blank cursor.
void cursor_hide();
// Brings back the remembered cursor and forgets it; nothing when nothing
// is remembered.
void cursor_show();
// Back to the arrow with nothing remembered (a fresh start).
void cursor_reset();

}  // namespace r72
