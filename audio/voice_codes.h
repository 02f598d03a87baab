// The script codes of the voices (statement and value handlers).
#pragma once

namespace r72 {

void voice_codes_install();

}  // namespace r72
