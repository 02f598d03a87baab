// Modal message boxes. Texts arrive in Shift-JIS, as the games and the
// engine's own messages are written.
#pragma once

#include <string_view>

namespace r72 {

enum class BoxKind { error, info, confirm, question };
enum class BoxAnswer { ok, cancel, yes, no };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // error and info boxes answer ok; confirm answers ok or cancel;
    // question answers yes or no.
    virtual BoxAnswer show(BoxKind kind, std::string_view title_sjis, std::string_view text_sjis) = 0;
};

const char* box_kind_name(BoxKind kind);
const char* box_answer_name(BoxAnswer answer);

}  // namespace r72
