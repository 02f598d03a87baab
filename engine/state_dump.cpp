#include "engine/state_dump.h"

namespace r72 {

bool state_dump_write(const std::string& path, std::string& error)
{
    // The state block arrives with the save layer; until then there is
    // nothing to write.
    error = "no script state exists yet; " + path + " was not written";
    return false;
}

}  // namespace r72
