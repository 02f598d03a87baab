// The resumable state of the script engine: frames, variables, texts and
// the message window's text, in one block that a save file holds byte for
// byte. The state snapshot is a second copy, taken at save points.
#pragma once

#include <cstddef>
#include <cstdint>

namespace r72 {

constexpr int frame_count = 20;
constexpr int global_var_count = 2048;
constexpr int local_var_count = 64;
constexpr int persistent_var_count = 2048;
constexpr int string_block_count = 128;
constexpr int string_block_size = 64;
constexpr int var_name_size = 28;       // 27 bytes and the NUL
constexpr int frame_file_name_size = 60;
constexpr int frame_function_name_size = 28;
constexpr int message_text_area_size = 20000;

#pragma pack(push, 1)

// One named integer. An empty name is a free entry.
struct VarEntry {
    char name[var_name_size];
    int32_t value;
};

// One call frame of the interpreter.
struct ScriptFrame {
    char file[frame_file_name_size];          // cached name of the frame's script file
    char function[frame_function_name_size];
    uint8_t resident;
    int32_t pc;            // offset into the file's code area
    int32_t file_call;     // 1: entered by a call statement
    int32_t left_target;   // 0: none
    int32_t right_target;  // 0: none
    int32_t left_clicks;
    int32_t right_clicks;
};

struct GameState {
    char magic[12];
    char date[9];
    char time[9];
    char title[100];
    int32_t level;
    ScriptFrame frames[frame_count];
    VarEntry globals[global_var_count];
    VarEntry locals[frame_count][local_var_count];
    char family_name[60];
    char given_name[60];
    char music_name[66];
    uint8_t message_state[16];
    char message_text[message_text_area_size];
    uint8_t message_state2[40];
    uint8_t strings[string_block_count][string_block_size];
};

#pragma pack(pop)

static_assert(sizeof(VarEntry) == 32);
static_assert(sizeof(ScriptFrame) == 113);
static_assert(offsetof(ScriptFrame, function) == 60);
static_assert(offsetof(ScriptFrame, resident) == 88);
static_assert(offsetof(ScriptFrame, pc) == 89);
static_assert(offsetof(ScriptFrame, file_call) == 93);
static_assert(offsetof(ScriptFrame, left_target) == 97);
static_assert(offsetof(ScriptFrame, right_target) == 101);
static_assert(offsetof(ScriptFrame, left_clicks) == 105);
static_assert(offsetof(ScriptFrame, right_clicks) == 109);

static_assert(offsetof(GameState, date) == 12);
static_assert(offsetof(GameState, time) == 21);
static_assert(offsetof(GameState, title) == 30);
static_assert(offsetof(GameState, level) == 0x82);
static_assert(offsetof(GameState, frames) == 0x86);
static_assert(offsetof(GameState, globals) == 2394);
static_assert(offsetof(GameState, locals) == 67930);
static_assert(offsetof(GameState, family_name) == 108890);
static_assert(offsetof(GameState, given_name) == 108950);
static_assert(offsetof(GameState, music_name) == 109010);
static_assert(offsetof(GameState, message_state) == 109076);
static_assert(offsetof(GameState, message_text) == 109092);
static_assert(offsetof(GameState, message_state2) == 129092);
static_assert(offsetof(GameState, strings) == 129132);
static_assert(sizeof(GameState) == 137324);

// The live state and its snapshot.
extern GameState game_state;
extern GameState state_snapshot;

inline constexpr char game_state_magic[12] = "R72_LOADCH5";
inline constexpr char game_state_old_magic[12] = "R72_LOADCH3";

// Raised whenever the live state is replaced wholesale; the variable
// indexes (engine/variables.cpp) rebuild themselves when it changes. Code
// that writes the variable tables of the live state directly calls
// game_state_replaced() afterwards.
extern uint32_t game_state_generation;
// Stamps for the variable tables: each table has a clock, set to a fresh
// stamp (++var_clock, so no two tables ever share a value) whenever its
// entries may move or go (an entry removed, the table emptied or its index
// rebuilt); replacing the live state restamps them all. An entry found for
// a name stays the name's while the clock of its table stays (at the same
// level, for a local): a change to one table leaves the entries found in
// the others alone, and an entry added moves none.
extern uint32_t var_clock;  // the last stamp handed out
extern uint32_t global_vars_clock;
extern uint32_t local_vars_clocks[frame_count];
// A level's table holds the same names while its shape stays: restamped
// with its clock and whenever an entry is added too.
extern uint32_t local_vars_shapes[frame_count];
void game_state_replaced();

// Fills the live state with zeros and its magic.
void game_state_clear();
// Copies the live state into the snapshot.
void state_snapshot_take();
// Copies the snapshot over the live state.
void state_snapshot_restore();

inline ScriptFrame& current_frame() { return game_state.frames[game_state.level]; }

}  // namespace r72
