// The interpreter on an expression-heavy loop (counting, arithmetic,
// comparisons, global and local variables, a script function call per
// iteration) against the same loop in Lua 5.4, timed in the same run; a
// second pair has the called function make a local of its own each call.
// vs_lua is Lua's best time over the interpreter's best time: 1 or more
// means the interpreter is no slower than Lua.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_cache.h"
#include "engine/script_file.h"
#include "engine/string_area.h"
#include "engine/variables.h"
#include "tests/support/run_program.h"
#include "tools/script_compiler.h"

namespace {

constexpr int kLoopCount = 200000;

// The loop around `step`, whose definition comes first.
std::string script_loop(const std::string& step)
{
    return step + R"(
function $main() {
    total = 0;
    _i = 0;
    while (_i < )" + std::to_string(kLoopCount) + R"() {
        _k = step(_i);
        if (_k % 7 == 3 || _i > 150000) {
            total += _k % 1000 / 3 - (_i & 15);
        } else {
            total -= 1;
        }
        _i++;
    }
    return total;
}
)";
}

// The same loop; `total` is a global as in the script, i and k are locals.
// The script prints its best time of five runs and the result.
std::string lua_loop(const std::string& step)
{
    return step + R"(
local function loop()
    total = 0
    local i = 0
    while i < )" + std::to_string(kLoopCount) + R"( do
        local k = step(i)
        if k % 7 == 3 or i > 150000 then
            total = total + k % 1000 // 3 - (i & 15)
        else
            total = total - 1
        end
        i = i + 1
    end
    return total
end
local best = math.huge
local result
for _ = 1, 5 do
    local start = os.clock()
    result = loop()
    best = math.min(best, os.clock() - start)
end
print(string.format("%.9f %d", best, result))
)";
}

struct Loop {
    std::string script;
    std::string lua;
};

const Loop kPlain{script_loop(R"(
function step(_i) {
    return _i * 3 + 1;
}
)"),
                  lua_loop(R"(
local function step(i)
    return i * 3 + 1
end
)")};

// The callee's local is made and dropped with each call.
const Loop kCalleeLocal{script_loop(R"(
function step(_i) {
    _j = _i * 3;
    return _j + 1;
}
)"),
                        lua_loop(R"(
local function step(i)
    local j = i * 3
    return j + 1
end
)")};

std::vector<uint8_t> compiled;
std::vector<uint8_t> serve_compiled(std::string_view) { return compiled; }

void prepare_engine(const Loop& loop)
{
    compiled = r72::script_file_write(r72::script::compile_script(loop.script));
    r72::script_cache_clear();
    r72::script_cache_set_reader(serve_compiled);
    r72::game_state_clear();
    r72::string_area_clear();
    r72::interp = r72::InterpreterState{};
}

struct LuaRun {
    double seconds = 0;
    long long result = 0;
    std::string error;
};

LuaRun run_lua(const Loop& loop)
{
    const auto path = std::filesystem::temp_directory_path() / "r72_script_bench.lua";
    std::ofstream(path) << loop.lua;
    const auto program = r72::test::run_program("lua5.4 " + r72::test::shell_quote(path.string()) + " 2>&1");
    std::filesystem::remove(path);
    LuaRun run;
    if (program.exit_code != 0 || std::sscanf(program.output.c_str(), "%lf %lld", &run.seconds, &run.result) != 2)
        run.error = "lua5.4 did not run: " + program.output;
    return run;
}

// Lua's run of each loop, made once.
const LuaRun& lua(const Loop& loop)
{
    static const LuaRun plain = run_lua(kPlain);
    static const LuaRun callee_local = run_lua(kCalleeLocal);
    return &loop == &kPlain ? plain : callee_local;
}

void run_script_loop(benchmark::State& state, const Loop& loop)
{
    prepare_engine(loop);
    double best = 1e9;
    int32_t result = 0;
    for (auto _ : state) {
        // Processor time, as Lua's os.clock measures it.
        const std::clock_t start = std::clock();
        result = r72::script_run_file("bench", 0);
        best = std::min(best, double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    state.counters["result"] = result;
    const LuaRun& lua_run = lua(loop);
    if (!lua_run.error.empty()) {
        state.SkipWithError(lua_run.error.c_str());
        return;
    }
    if (lua_run.result != result)
        state.SkipWithError("the script and Lua loops disagree");
    state.counters["vs_lua"] = lua_run.seconds / best;
}

void run_lua_loop(benchmark::State& state, const Loop& loop)
{
    const LuaRun& lua_run = lua(loop);
    if (!lua_run.error.empty()) {
        state.SkipWithError(lua_run.error.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(lua_run.seconds);
    state.counters["result"] = double(lua_run.result);
}

void BM_script_loop(benchmark::State& state) { run_script_loop(state, kPlain); }
void BM_lua_loop(benchmark::State& state) { run_lua_loop(state, kPlain); }
void BM_script_loop_callee_local(benchmark::State& state) { run_script_loop(state, kCalleeLocal); }
void BM_lua_loop_callee_local(benchmark::State& state) { run_lua_loop(state, kCalleeLocal); }

}  // namespace

BENCHMARK(BM_script_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lua_loop)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_script_loop_callee_local)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lua_loop_callee_local)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
