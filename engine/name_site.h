// Where a variable name was read in a code area: the name hashed once, the
// bytes it takes in the code, and the entry it was last found at. Code
// areas do not change while they are cached, so a site stays true for as
// long as no code area has been freed since it was filled (code_area_epoch).
// Saves reading and hashing a name every time its code runs.
#pragma once

#include <cstdint>

#include "engine/variables.h"

namespace r72 {

struct ScriptFrame;

struct NameSite {
    const uint8_t* code = nullptr;
    uint32_t epoch = 0;
    int32_t code_length = 0;  // the name and its NUL
    VarName name;             // points into the code area
    int hint = -1;
};

// The variable name at the frame's pc, read through its site (filled when
// new), the pc moved past it; null, the pc left alone, when the name does
// not end inside the code area (then it is read the plain way, with its
// report).
NameSite* read_name_site(ScriptFrame& frame, const uint8_t* code_bytes, int32_t code_size);

}  // namespace r72
