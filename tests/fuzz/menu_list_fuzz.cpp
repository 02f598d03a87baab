// Runs arbitrary bytes as a compiled script file whose menu statements
// only read their item lists: the list reader must never read outside the
// file nor loop, whatever the item headers and next-item positions hold.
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
#include "menu/menu_list_codes.h"

namespace {

std::vector<uint8_t> input;
std::vector<uint8_t> read_input(std::string_view) { return input; }

// Reads the list, then goes on after it (or at the end of a broken one).
void read_list(uint16_t code)
{
    using namespace r72;
    const int32_t list_pc = r72::scr_get_int();
    const bool graphic = code == 0x0490;
    const MenuList list = menu_list_read(list_pc, graphic ? 0x0491 : 0x0481, graphic ? 0x0492 : 0x0482, graphic, 3, 4);
    for (const MenuItem& item : list.items)
        (void)menu_item_id(item.text);
    if (!list.broken)
        current_frame().pc = list.end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace r72;
    input.assign(data, data + size);
    script_set_debug_mode(false);
    end_handlers_clear();
    engine_statements_install();
    statement_handler_set(0x0480, read_list);
    statement_handler_set(0x0490, read_list);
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
