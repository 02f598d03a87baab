// The engine's message boxes: error, information and confirmation, shown
// with the main window's title as caption.
#pragma once

#include <string_view>

namespace r72 {

void error_box(std::string_view text_sjis);
void info_box(std::string_view text_sjis);
// 1 for OK, else 0 (closing the box counts as Cancel).
int confirm_box(std::string_view text_sjis);
// Yes/No question: true for Yes.
bool question_box(std::string_view text_sjis);
// The same with a caption of its own instead of the window title.
bool question_box(std::string_view caption_sjis, std::string_view text_sjis);

// The caption used for the boxes (the window title, Shift-JIS).
void boxes_set_caption(std::string_view caption_sjis);

}  // namespace r72
