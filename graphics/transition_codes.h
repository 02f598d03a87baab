// The script codes of pictures and transitions.
#pragma once

namespace r72 {

// Installs the statement codes 0x200f, 0x2016 to 0x201f, 0x2023 to 0x2025,
// 0x2027 and 0x202c.
void transition_codes_install();

}  // namespace r72
