/*
 * Gives each box kind and answer a short lowercase name for text output.
 */
#include "host/message_box.h"

namespace r72 {

const char* box_kind_name(BoxKind kind)
{
    switch (kind) {
    case BoxKind::error: return "error";
    case BoxKind::info: return "info";
    case BoxKind::confirm: return "confirm";
    case BoxKind::question: return "question";
    }
    // Reached only by a value outside the named enumerators, which gets "?".
    return "?";
}

const char* box_answer_name(BoxAnswer answer)
{
    switch (answer) {
    case BoxAnswer::ok: return "ok";
    case BoxAnswer::cancel: return "cancel";
    case BoxAnswer::yes: return "yes";
    case BoxAnswer::no: return "no";
    }
    return "?";
}

}  // namespace r72
