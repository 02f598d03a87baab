/*
 * Holds both linear congruential generators' states in file statics. The engine state starts at 0
 * and the library state at 1 until seeded.
 */
#include "engine/random.h"

namespace r72 {

namespace {
uint32_t engine_state = 0;
uint32_t library_state = 1;
}  // namespace

int32_t engine_random()
{
    engine_state = engine_state * 22695477u + 1u;
    return int32_t((engine_state >> 16) & 0x7FFF);
}

void engine_random_seed(uint32_t seed) { engine_state = seed; }

uint32_t engine_random_state() { return engine_state; }

int32_t library_random()
{
    library_state = library_state * 214013u + 2531011u;
    return int32_t((library_state >> 16) & 0x7FFF);
}

void library_random_seed(uint32_t seed) { library_state = seed; }

}  // namespace r72
