// The script statements that draw on pages, and the reports of the video
// pages to the script error report.
#pragma once

namespace r72 {

// Installs the statement codes 0x2007 to 0x200c, 0x2022 and 0x2033 to
// 0x2035, and the pages' error report.
void drawing_codes_install();

}  // namespace r72
