/*
 * Registers value code 0x1219, which reads the player's font setting afresh on each use.
 */
#include "text/font_codes.h"

#include "engine/value_functions.h"
#include "host/player_settings.h"

namespace r72 {

void font_codes_install()
{
    value_function_set(0x1219, [](uint16_t) -> int32_t { return player_settings().font; });
}

}  // namespace r72
