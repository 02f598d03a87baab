// The script codes of the geometric copies and scrolling.
#pragma once

namespace r72 {

// Installs the statement codes 0x2028, 0x202b, 0x2030 to 0x2032 and 0x2036.
void transform_codes_install();

}  // namespace r72
