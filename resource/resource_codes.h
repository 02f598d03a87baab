// The value functions of the file layer and the external programs: the
// install level and the programs a script starts.
#pragma once

namespace r72 {

void resource_codes_install();

}  // namespace r72
