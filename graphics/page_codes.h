// The page operations as script codes: each handler reads its operands
// and calls the operation of page_commands.h.
#pragma once

namespace r72 {

void page_codes_install();

}  // namespace r72
