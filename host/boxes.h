// The engine's message boxes: error, information and confirmation, shown
// with the main window's title as caption. Two optional hooks run around
// every box: the start-up uses the after-hook to release mouse buttons
// whose release the box swallowed.
#pragma once

#include <string_view>

namespace r72 {

void error_box(std::string_view text_sjis);
void info_box(std::string_view text_sjis);
// 1 for OK, else 0 (closing the box counts as Cancel).
int confirm_box(std::string_view text_sjis);
// Yes/No question: true for Yes.
bool question_box(std::string_view text_sjis);

// The caption used for the boxes (the window title, Shift-JIS).
void boxes_set_caption(std::string_view caption_sjis);

using BoxHook = void (*)();
// Installs the hooks (null: none).
void msgbox_set_before_hook(BoxHook hook);
void msgbox_set_after_hook(BoxHook hook);
// Run the installed hook, if any (for dialogs that are not message boxes).
void msgbox_before_hook();
void msgbox_after_hook();

}  // namespace r72
