/*
 * Resets the engine by clearing the run state and every subsystem, then loading init and calling
 * its $cb_init inside a pushed frame, with interp.reset_depth raised throughout; start-up clears
 * the cache and game state before taking the snapshot.
 */
#include "engine/engine_reset.h"

#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_cache.h"
#include "engine/script_callback.h"
#include "engine/script_services.h"

namespace r72 {

void engine_reset()
{
    ++interp.reset_depth;
    script_run_state_reset();
    ScriptServices& services = script_services();
    services.subsystems_reset();
    frame_push();
    script_load("init", 0);
    script_callback("$cb_init", 1);
    services.after_init_callback();
    frame_pop(0);
    // A reset run as a statement goes on in its own file.
    if (current_frame().file[0] != '\0')
        script_load(current_frame().file, 0);
    --interp.reset_depth;
}

void script_engine_start()
{
    script_cache_clear();
    game_state_clear();
    script_services().state_prepared();
    // The snapshot is taken last, so it copies the cleared and prepared state.
    state_snapshot_take();
}

}  // namespace r72
