/*
 * Routes every message box through one helper. When no host is installed, it skips the box and
 * answers Yes or OK; otherwise it wraps the host's box call in the before and after hooks.
 */
#include "host/boxes.h"

#include <string>

#include "host/platform.h"

namespace r72 {

namespace {
std::string caption = "r72";
BoxHook before_hook = nullptr;
BoxHook after_hook = nullptr;

BoxAnswer show(BoxKind kind, std::string_view text)
{
    // Without a host, confirm_box therefore returns 1 and question_box returns true.
    if (!host_installed())
        return kind == BoxKind::question ? BoxAnswer::yes : BoxAnswer::ok;
    msgbox_before_hook();
    // A box that asks or warns must not hide behind another window.
    if ((kind == BoxKind::error || kind == BoxKind::confirm) && host().window)
        host().window->raise();
    // The caption is whatever boxes_set_caption last stored, or r72 if it was never set.
    const BoxAnswer answer = host().boxes->show(kind, caption, text);
    msgbox_after_hook();
    return answer;
}
}  // namespace

void msgbox_set_before_hook(BoxHook hook) { before_hook = hook; }
void msgbox_set_after_hook(BoxHook hook) { after_hook = hook; }

void msgbox_before_hook()
{
    if (before_hook) before_hook();
}

void msgbox_after_hook()
{
    if (after_hook) after_hook();
}

// Keeps at most the first 255 bytes.
void boxes_set_caption(std::string_view caption_sjis) { caption = std::string(caption_sjis.substr(0, 255)); }

void error_box(std::string_view text_sjis) { show(BoxKind::error, text_sjis); }

void info_box(std::string_view text_sjis) { show(BoxKind::info, text_sjis); }

// Any answer other than OK gives 0.
int confirm_box(std::string_view text_sjis) { return show(BoxKind::confirm, text_sjis) == BoxAnswer::ok ? 1 : 0; }

bool question_box(std::string_view text_sjis) { return show(BoxKind::question, text_sjis) == BoxAnswer::yes; }

}  // namespace r72
