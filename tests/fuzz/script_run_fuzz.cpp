// Runs arbitrary bytes as a compiled script file: the function table, the
// operand readers, the interpreter and the expression evaluator must
// never read outside the file, whatever it holds.
#include <cstdint>
#include <vector>

#include "engine/engine_statements.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_cache.h"
#include "engine/script_error.h"
#include "engine/string_area.h"
#include "engine/variables.h"
#include "host/engine_exit.h"

namespace {
std::vector<uint8_t> input;
std::vector<uint8_t> read_input(std::string_view) { return input; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace r72;
    input.assign(data, data + size);
    script_set_debug_mode(false);
    end_handlers_clear();
    engine_statements_install();
    script_cache_clear();
    script_cache_set_reader(read_input);
    game_state_clear();
    string_area_clear();
    interp = InterpreterState{};
    interp.steps_left = 2000;
    try {
        script_run_file("fuzz", 0);
    } catch (const EngineExit&) {
        // exit statements and the frame overflow end the engine: fine
    }
    return 0;
}
