/*
 * Runs a named script function as a callback from engine code. It finds the function, fills the
 * argument slots and pushes a frame copied from the found record. It then runs the statement loop,
 * pops the frame and reloads the caller's file. Around the run it saves and restores the
 * expression flag, the timer's callback mark and the quick save and load permissions. It also
 * counts nested $cb_cg_mode calls in interp.callback_depth.
 */
#include "engine/script_callback.h"

#include <algorithm>
#include <string>

#include "engine/interpreter.h"
#include "engine/script_cache.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/variables.h"
#include "host/message_pump.h"

namespace r72 {

namespace {
constexpr std::string_view cg_mode_callback = "$cb_cg_mode";
}

int32_t script_callback(std::string_view name, int mode, std::span<const int32_t> arguments)
{
    if (mode == 0 && current_frame().resident)
        return 0;
    ScriptFrame record;
    if (script_find_function(name, mode, record) != 0) {
        script_error_reportf("[%s]コールバック関数が発見できませんでした", std::string(name).c_str());
        return 0;
    }
    // Script code may look at the pages: drawing put off is done first.
    run_settle_hook();
    const int32_t saved_expression = interp.expression;
    interp.expression = 1;
    if (name == cg_mode_callback)
        ++interp.callback_depth;

    // Modes 0 and 1 clear 10 slots, and mode 30 clears max(10, 15) = 15, all capped at
    // kArgumentSlots. Slots past the given arguments stay zero, and arguments beyond the slots are
    // dropped.
    const int slots = std::min(kArgumentSlots, mode < 2 ? 10 : std::max(10, mode / 2));
    std::fill(interp.arguments, interp.arguments + slots, 0);
    std::copy_n(arguments.begin(), std::min<size_t>(arguments.size(), size_t(slots)), interp.arguments);

    ScriptServices& services = script_services();
    const int granted = services.permissions_granted();
    const int mark = services.callback_mark_raise();

    frame_push();
    ScriptFrame& frame = current_frame();
    frame = record;
    frame.file_call = 0;
    locals_clear(game_state.level);
    script_load(record.file, 0);
    const int32_t result = script_run_loop();

    services.callback_mark_restore(mark);
    services.permissions_recompute(granted);
    // Popping before the reload makes current_frame() the caller's again, so the caller's file is
    // the one loaded back.
    frame_pop(1);
    script_load(current_frame().file, 0);

    if (name == cg_mode_callback)
        --interp.callback_depth;
    if (interp.reset_depth == 0)
        services.modes_announce();
    interp.expression = saved_expression;
    return result;
}

int32_t script_callback_optional(std::string_view name, std::initializer_list<int32_t> arguments)
{
    if (!script_function_exists(name, 1))
        return -1;
    return script_callback(name, 1, arguments);
}

}  // namespace r72
