// The engine's random generator (the value function rand) and the second,
// runtime-library style generator used for temporary text numbers and the
// restore transition.
#pragma once

#include <cstdint>

namespace r72 {

// 0..32767: state = state * 22695477 + 1, result bits 16..30.
int32_t engine_random();
void engine_random_seed(uint32_t seed);
uint32_t engine_random_state();

// 0..32767: state = state * 214013 + 2531011, result bits 16..30.
int32_t library_random();
void library_random_seed(uint32_t seed);

}  // namespace r72
