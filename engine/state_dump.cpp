/*
 * Copies the raw bytes of game_state into a binary file and reports a failed open or write through
 * `error`.
 */
#include "engine/state_dump.h"

#include <fstream>

#include "engine/game_state.h"

namespace r72 {

bool state_dump_write(const std::string& path, std::string& error)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&game_state), sizeof game_state);
    // One check covers both cases, since a stream that failed to open also fails the write.
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace r72
