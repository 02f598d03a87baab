/*
 * Holds the one MessageAudioLinks instance handed out and reset here.
 */
#include "text/message_links.h"

namespace r72 {

namespace {
MessageAudioLinks links;
}

MessageAudioLinks& message_audio_links() { return links; }

void message_audio_links_reset() { links = MessageAudioLinks{}; }

}  // namespace r72
