/*
 * Holds the live state, its snapshot and the variable-table stamps. Clearing or restoring the live
 * state always ends in game_state_replaced(), which bumps the generation and gives every table a
 * fresh clock and shape.
 */
#include "engine/game_state.h"

#include <cstring>

namespace r72 {

GameState game_state;
GameState state_snapshot;
uint32_t game_state_generation = 0;
uint32_t var_clock = 0;
uint32_t global_vars_clock = 0;
uint32_t local_vars_clocks[frame_count] = {};
uint32_t local_vars_shapes[frame_count] = {};

void game_state_replaced()
{
    ++game_state_generation;
    global_vars_clock = ++var_clock;
    for (uint32_t& clock : local_vars_clocks)
        clock = ++var_clock;
    // Shapes draw from the same counter as the clocks, so no shape equals any clock.
    for (uint32_t& shape : local_vars_shapes)
        shape = ++var_clock;
}

void game_state_clear()
{
    std::memset(&game_state, 0, sizeof game_state);
    std::memcpy(game_state.magic, game_state_magic, sizeof game_state.magic);
    game_state_replaced();
}

void state_snapshot_take() { std::memcpy(&state_snapshot, &game_state, sizeof game_state); }

void state_snapshot_restore()
{
    std::memcpy(&game_state, &state_snapshot, sizeof game_state);
    game_state_replaced();
}

}  // namespace r72
