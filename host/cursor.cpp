/*
 * Keeps the stored cursor and a one-level memory for hide and show; only whether the cursor is
 * blank reaches the window, through set_cursor_visible.
 */
#include "host/cursor.h"

#include <optional>

#include "host/platform.h"

namespace r72 {

namespace {
Cursor current = Cursor::arrow;
std::optional<Cursor> remembered;
}  // namespace

void cursor_set(Cursor cursor)
{
    current = cursor;
    if (host_installed() && host().window)
        host().window->set_cursor_visible(cursor != Cursor::blank);
}

Cursor cursor_get() { return current; }

void cursor_hide()
{
    if (!remembered)
        remembered = current;
    cursor_set(Cursor::blank);
}

void cursor_show()
{
    if (!remembered)
        return;
    const Cursor back = *remembered;
    remembered.reset();
    cursor_set(back);
}

void cursor_reset()
{
    // Only the stored state changes here; the window is not touched.
    current = Cursor::arrow;
    remembered.reset();
}

}  // namespace r72
