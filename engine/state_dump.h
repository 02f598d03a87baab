// Writing the live resumable state block, for --dump-state.
#pragma once

#include <string>

namespace r72 {

// Writes the state block in the save-file layout. False (with `error`)
// when there is no state to write or the file cannot be written.
bool state_dump_write(const std::string& path, std::string& error);

}  // namespace r72
