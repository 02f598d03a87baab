// The script codes of the music (statement and value handlers).
#pragma once

namespace r72 {

void music_codes_install();

}  // namespace r72
