// Yes/no facts about the system that other parts of the engine choose
// their paths by. Each is worked out once.
#pragma once

namespace r72 {

// The engine paints and composes as on the modern system family: always
// true here.
bool is_nt_family();
bool is_win98_or_later();
// The processor has the 64-bit multimedia integer instructions (true on
// every x86-64 processor; the blends take their lane-wise path then).
bool cpu_has_mmx();

}  // namespace r72
