/*
 * Keeps one process-wide set of message-window hooks that callers fetch by reference or reset to
 * defaults.
 */
#include "text/message_script.h"

namespace r72 {

namespace {
MessageScriptLinks links;
}

MessageScriptLinks& message_script_links() { return links; }

void message_script_links_reset() { links = MessageScriptLinks{}; }

}  // namespace r72
