// Decoded expressions against the item reader: the same scripts run with
// decoding off, decoding on the first run and on the second, and must
// leave the same results, reports, state block and pcs.
#include "engine/expression_program.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/expression.h"
#include "engine/script_file.h"
#include "host/engine_exit.h"
#include "engine_fixture.h"
#include "tools/script_compiler.h"

using namespace r72;
using namespace r72::test;

namespace {

struct Outcome {
    int32_t result = 0;
    std::vector<std::string> reports;
    std::vector<uint8_t> state;
    bool operator==(const Outcome&) const = default;
};

std::vector<uint8_t> state_bytes()
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&game_state);
    return {bytes, bytes + sizeof game_state};
}

class DecodedExpressions : public EngineTest {
protected:
    void TearDown() override
    {
        expr_programs_set_decode_run(2);
        expr_programs_clear();
        EngineTest::TearDown();
    }

    void add_source(const std::string& name, const std::string& source)
    {
        script_files[name + ".hgo"] = script_file_write(script::compile_script(source));
    }

    // A fresh engine state, the given decoding, then `run`; with the test's
    // step limit, or none when `limited` is false.
    Outcome run_with(int decode_run, const std::function<int32_t()>& run, bool limited = true)
    {
        game_state_clear();
        string_area_clear();
        persistent_vars_clear();
        script_cache_clear();
        expr_programs_clear();
        interpreter_reset();
        if (!limited)
            interp.steps_left = -1;
        boxes->shown.clear();
        expr_programs_set_decode_run(decode_run);
        Outcome outcome;
        outcome.result = run();
        outcome.reports = reports();
        outcome.state = state_bytes();
        return outcome;
    }

    // The run with decoding off, and checks that both decoded runs match
    // it, with steps counted and, once that matched, without a limit (the
    // paths that count nothing).
    Outcome expect_same(const std::function<int32_t()>& run, const std::string& what)
    {
        const Outcome plain = run_with(0, run);
        for (const auto& [decode_run, how] : {std::pair{1, "decoded at once"}, std::pair{2, "decoded on the second run"}}) {
            const bool same = run_with(decode_run, run) == plain;
            EXPECT_TRUE(same) << what << " (" << how << ")";
            if (same && interp.steps_left != 0)
                EXPECT_TRUE(run_with(decode_run, run, false) == plain) << what << " (" << how << ", no step limit)";
        }
        return plain;
    }

    // expect_same for the file "start" run with each step limit below `limits`.
    void expect_same_at_every_limit(int limits)
    {
        for (int limit = 0; limit < limits; ++limit) {
            const auto run = [limit] {
                interp.steps_left = limit;
                return script_run_file("start", 0);
            };
            expect_same(run, "limit " + std::to_string(limit));
        }
    }
};

TEST_F(DecodedExpressions, ScriptsGiveTheSameResultsReportsAndState)
{
    struct Case {
        const char* what;
        const char* source;
        int32_t result;
    } cases[] = {
        {"operators and assignments", R"(
function $main() {
    _i = 0;  total = 0;
    while (_i < 40) {
        total += (_i * 7 - 3) / 2 % 5 + (_i << 3 >> 1) - (_i & 6 | 1);
        total -= _i < 20 && _i != 7 || _i >= 35;
        _x = _i;  _x *= 3;  _x |= 8;  _x &= 29;  _x /= 2;  _x %= 4;
        total += _x + (_i <= 9) + (_i == 12) + (_i > 30);
        _old = _i++;  _i--;  _i++;
        total += _old;
    }
    return total;
})", 3852},
        {"division by zero is reported each time", R"(
function $main() {
    _i = 0;  _zero = 0;  x = 5;
    while (_i < 3) { x = x / _zero + x % _zero + 1;  x /= _zero;  y = 7 / 0 + _i;  y %= 0;  z = _i % 0 + _i / 0;  if (_i % 0) x++;  z += _i * 2 / 0 + _i * 2 % 3;  _i++; }
    return x + 1;
})", 1},
        {"every operator on edge operands, between variables and with literals", R"(
function $main() {
    _i = 0;  t = 0;
    while (_i < 9) {
        if (_i == 0) { _a = -2147483648;  _b = -1; }
        if (_i == 1) { _a = -7;  _b = 3; }
        if (_i == 2) { _a = 7;  _b = -3; }
        if (_i == 3) { _a = 5;  _b = 0; }
        if (_i == 4) { _a = 1;  _b = 33; }
        if (_i == 5) { _a = -1;  _b = -1; }
        if (_i == 6) { _a = 2147483647;  _b = 2; }
        if (_i == 7) { _a = 0;  _b = 31; }
        if (_i == 8) { _a = -2147483648;  _b = -2147483648; }
        t = t * 31 + _a * _b;  t = t * 31 + _a / _b;  t = t * 31 + _a % _b;  t = t * 31 + (_a + _b);
        t = t * 31 + (_a - _b);  t = t * 31 + (_a << _b);  t = t * 31 + (_a >> _b);  t = t * 31 + (_a < _b);
        t = t * 31 + (_a <= _b);  t = t * 31 + (_a == _b);  t = t * 31 + (_a != _b);  t = t * 31 + (_a >= _b);
        t = t * 31 + (_a > _b);  t = t * 31 + (_a && _b);  t = t * 31 + (_a || _b);  t = t * 31 + (_a & _b);
        t = t * 31 + (_a | _b);
        t = t * 31 + _a / -1 + _a % -1 + _a % -3 + _a / 0 + _a % 0 + (_a << 33) + (_a >> -1) + (_a >> 31);
        t = t * 31 + (_a + 2147483647) + (_a - -2147483648) + _a * -1 + (_a < -1) + (_a > 0) + (_a == -2147483648);
        t = t * 31 + (_a && 0) + (_a || 0) + (_a & -8) + (_a | 1) + (_a <= 5) + (_a >= 5) + (_a != 7);
        t = t * 31 + (_a * _b) / -1 % 7 + (_a - 1) % -5 * 3 + (_b + 1) / 2 - 9 + _a * 3 + 1 + _b % 7 - 2;
        t = t * 31 + ((_a + _b) * -3) + ((_a + _b) / -1) + ((_a + _b) % -4) + ((_a + _b) + 5);
        t = t * 31 + ((_a + _b) - -2147483648);
        t = t * 31 + ((_a + _b) << 31) + ((_a + _b) >> 3) + ((_a + _b) < 2) + ((_a + _b) <= 2) + ((_a + _b) == -2);
        t = t * 31 + ((_a + _b) != -2) + ((_a + _b) >= 0) + ((_a + _b) > 0) + ((_a + _b) && 3) + ((_a + _b) || 0);
        t = t * 31 + ((_a + _b) & 6) + ((_a + _b) | 1) + ((_a * 3) - 1) + ((_a / -1) + 2) + ((_a % -3) * 5);
        t = t * 31 + ((_a + 7) / 2) + ((_a - 1) % 5) + ((_a << 2) >> 1) + ((_a >> 31) << 3) + ((_a < 0) + 1);
        t = t * 31 + ((_a <= 0) * 2) + ((_a == 5) | 4) + ((_a != 5) & 1) + ((_a >= 1) - 1) + ((_a > 1) == 0);
        t = t * 31 + ((_a && 2) != 0) + ((_a || 0) > 0) + ((_a & 12) % 5) + ((_a | 3) / -2);
        _b /= -1;  _a %= -3;  _a *= _b;  _b -= -2147483648;  _a /= _b;  _a %= _b;
        t = t * 31 + _a + _b;
        _i++;
    }
    return t;
})", 1182753209},
        {"recursive calls inside expressions", R"(
function fib(_n) {
    if (_n < 2) return _n;
    return fib(_n - 1) + fib(_n - 2);
}
function twice(_a, _b) { return _a * 2 + _b; }
function $main() {
    _i = 0;  total = 0;
    while (_i < 12) { total += twice(fib(_i), (_i + 1) * 3) - fib(_i % 3);  _i++; }
    return total;
})", 690},
        {"literals and variables as arguments, set and unset", R"(
function add3(_a, _b, _c) { return _a * 100 + _b * 10 + _c; }
function $main() {
    _i = 0;  t = 0;
    while (_i < 6) { t += add3(_i, 4, g) + add3(unset, 7, _i);  g = _i + 1;  _i++; }
    return t;
})", 2190},
        {"variables deleted and made again move their entries", R"(
function $main() {
    _i = 0;
    while (_i < 30) {
        a = _i % 3;  b = _i % 2;  c = _i;  _l = _i % 4;  _m = _i;
        b = 0;  a += c + _l;  _l = 0;  _m += _l + 1;
        sum += a + b + c + _m;
        _i++;
    }
    return sum;
})", 1408},
        {"value functions inside expressions", R"(
function $main() {
    _i = 0;
    while (_i < 10) { t += max(_i, 4) - min(_i, 6) + abs(3 - _i) + string_length(string_literal("abc")) * _i;  _i++; }
    return t;
})", 178},
        {"a function that is not there is reported", R"(
function $main() {
    _i = 0;
    while (_i < 3) { x += missing(_i) + 1;  _i++; }
    return x;
})", 3},
        {"callees of every shape: global, repeated and missing parameters, loops, plain returns", R"(
function inc(g) { return g + 1; }
function dup(_a, _a) { return _a * 10; }
function three(_a, _b, _c) { return _a * 100 + _b * 10 + _c; }
function loop(_n) { _s = 0;  while (_n > 0) { _s += _n;  _n--; }  return _s; }
function noval(_a) { _a * 2;  return; }
function falls(_a) { _b = _a + 5; }
function deep(_n) { if (_n == 0) return 0;  return deep(_n - 1) + three(_n, 0, 1); }
function $main() {
    _i = 0;  t = 0;
    while (_i < 5) {
        t += inc(_i) + g + dup(_i, 3) + three(_i, 0, 7) + three(9) + loop(_i) + noval(_i) + falls(_i) + deep(_i);
        _i++;
    }
    return t;
})", 7830},
        {"calls with missing and extra arguments, overflow, string operands, a local and a global of one name", R"(
function one(_a) { return _a + 1; }
function pair(_a, _b) { return _a * 10 + _b; }
function $main() {
    _i = 0;  t = 0;  k = 3;
    while (_i < 8) {
        _k = pair(_i, 1, 99, _i * 3);
        k = pair(_k % 7);
        t += _k + k + one() + one(_i, 7) + one(2147483647) + pair(-2147483648, -1);
        _s = string_literal("abcd");
        t += one(string_length(_s)) + pair(_s != 0, _k == k) + one(one(_i));
        _i++;
    }
    return t + _k + k;
})", 821},
        {"long names and persistent names", R"(
function $main() {
    _i = 0;
    while (_i < 5) {
        a_name_of_twenty_seven_byte += _i;  nine_char += 2;
        @end_best = _i * 2;  @end_best = 1;  @ext_count++;
        _i++;
    }
    return a_name_of_twenty_seven_byte + nine_char + @end_best + @ext_count;
})", 10 + 10 + 8 + 5},
        {"break, continue, goto, a switch and nested loops", R"(
function $main() {
    _i = 0;  t = 0;
    while (_i < 50) {
        _i++;
        if (_i % 3 == 0) continue;
        if (_i > 40) break;
        _j = 0;
        while (1) { _j++;  if (_j >= _i % 5) break;  t += _j; }
        switch (_i % 4) { case 1: t += 100; break; case 2: t -= 7; default: t += 1; }
        if (_i == 20) goto skip;
        t += _i;
    skip:
        t *= 1;
    }
    return t + _i;
})", 1290},
        // Bodies of one returned expression, entered without a statement
        // loop (a missing argument takes the slot's last value).
        {"leaf callees: assignments, increments, division by zero, no parameters, zero and unset arguments", R"(
function scale(_a, _b) { return _a * 3 + _b; }
function put(_a) { return g = _a + g; }
function tick() { return n++; }
function half(_a) { return _a / (_a % 2) + _a % (_a & 1); }
function own(_a) { return _b = _a * 2; }
function $main() {
    _i = 0;  t = 0;
    while (_i < 6) { t += scale(_i, 2) + put(_i) + tick() + half(_i) + own(_i) + scale(0, _i) + scale(unset);  _i++; }
    return t + g + n;
})", 197},
        // A run's variables read again after a call that moved their entries
        // (a global deleted, another made), and a run entered again by its
        // own call one level up, with its locals there.
        {"calls that move the caller's entries or run the same loop a level up", R"(
function shuffle(_n) { a = 0;  d = _n + 1;  b += 1;  return _n % 2; }
function rec(_n) {
    _a = _n + 2;  _b = _n * 2;  _c = 0;
    while (_a > 0) {
        _b += _a;  _a -= 1;
        if (_n > 0 && _a == 1) _c = rec(_n - 1);
        _b += _c * 3 + _a;
    }
    return _b;
}
function $main() {
    _i = 0;  t = 0;
    while (_i < 8) {
        a = _i + 1;  b += 1;  c += 2;
        x = shuffle(_i);
        a += b + c + d;  b -= 1;  c += a + x;
        t += a + b + c + d;
        _i++;
    }
    return t + rec(3);
})", 8439},
        {"assignments whose right side writes the variable they assign", R"(
function $main() {
    _i = 0;  t = 1;
    while (_i < 5) {
        t += t++ * 2;
        t -= (t = _i) + 1;
        _u = 4;  _u *= _u--;  _u += _u++ + (_u += 3);
        s += t + _u;
        _i++;
    }
    return s;
})", 362},
        {"writes and tests as conditions and as plain statements", R"(
function $main() {
    _i = 0;  _n = 4;  t = 0;
    while (_n--) t += 10;
    while (_i < 6) {
        if (_x = _i % 3) t += _x;
        if (_i += 0) t += 100;
        if (_i % 2) { t += 1;  _i < 3; } else { t += 1000;  _i >= 4; }
        _i > 2;
        if (_i % 3 == 1 || _i >= 5) t += 7;
        if (_i != 2 && _i <= 4) t *= 3;
        _i++;
    }
    return t + _n;
})", 101443},
        {"a counting loop with a call per turn and a two-way branch", R"(
function step(_i) { return _i * 3 + 1; }
function $main() {
    total = 0;  _i = 0;
    while (_i < 300) {
        _k = step(_i);
        if (_k % 7 == 3 || _i > 250) { total += _k % 1000 / 3 - (_i & 15); } else { total -= 1; }
        _i++;
    }
    return total;
})", 17145},
        // The callee's own local is made each call and gone at the next.
        {"a callee setting its own local before it returns", R"(
function step(_i) {
    _j = _i * 3;
    return _j + 1;
}
function $main() {
    total = 0;  _i = 0;
    while (_i < 300) {
        _k = step(_i);
        if (_k % 7 == 3 || _i > 250) { total += _k % 1000 / 3 - (_i & 15); } else { total -= 1; }
        _i++;
    }
    return total;
})", 17145},
        // Expression statements before the return, a call among them, one
        // ending the body with no value returned.
        {"callees running several expression statements before their return", R"(
function inner(_a) { _m = _a + 1;  _m *= 2;  return _m; }
function outer(_a) { _p = _a * 3;  _q = inner(_p) + _p;  g = _q % 11;  _p = 0;  return _q + g; }
function novalue(_a) { _z = _a;  g += _z;  return; }
function $main() {
    _i = 0;  t = 0;
    while (_i < 40) { t += outer(_i) + novalue(_i);  _i++; }
    return t + g;
})", 8304},
        // The same bindings entered again, some arguments zero on later calls.
        {"arguments that turn zero on later calls", R"(
function pair(_a, _b) { return _a * 10 + _b + _c; }
function $main() {
    _i = 0;  t = 0;
    while (_i < 6) { t = t * 3 + pair(_i % 3, 2 - _i % 3);  _i++; }
    return t;
})", 1988},
        // Each table keeps its own clock: what a callee does to its own
        // locals and to the globals must reach the caller's cached entries
        // exactly where it should.
        {"a callee making and dropping locals and globals between the caller's accesses", R"(
function churn(_a) {
    _t = _a * 2;  _u = _a + 1;
    if (_a % 2) { g2 = _a;  _t = 0; } else { g1 = _a + 5;  g2 = 0;  _u = 0; }
    _v = _t + _u;
    return _v;
}
function $main() {
    _i = 0;  _x = 1;  total = 0;  g0 = 3;
    while (_i < 12) {
        _x = _x * 3 % 101 + churn(_i);
        total += _x + g0 + g1 + g2;
        _y = churn(_x % 7) + _i;
        if (_i % 3 == 0) { g1 = 0;  _x += g2; }
        total += _y * g1 - g2 + _x;
        _i++;
    }
    return total;
})", 2404},
        {"recursion with locals of its own at each level", R"(
function down(_n) {
    _own = _n * 10;
    if (_n > 0) { _sub = down(_n - 1);  _own += _sub; }
    if (_n == 2) { _extra = 7;  _own += _extra;  _extra = 0; }
    deep = deep + _n;
    return _own + _n + _sub % 3;
}
function $main() {
    _i = 0;  t = 0;
    while (_i < 5) { _r = down(_i);  t = t * 7 + _r + deep;  _i++; }
    return t;
})", 7104},
        // Deleting moves the table's last entry into the hole.
        {"a callee deleting a global the caller reads", R"(
function drop(_a) { if (_a % 2) a = 0; else b = 0;  c = _a;  return 1; }
function $main() {
    _i = 0;  t = 0;
    while (_i < 8) {
        a = _i + 1;  b = _i + 2;  c = 0;  d = a;
        t += a * 100 + drop(_i) + a + b * 10 + c + d;
        a += 1;  b += 2;  d += a;
        t += a + b + d;
        _i++;
    }
    return t;
})", 4052},
    };
    for (const Case& c : cases) {
        add_source("start", c.source);
        const Outcome outcome = expect_same([] { return script_run_file("start", 0); }, c.what);
        EXPECT_EQ(outcome.result, c.result) << c.what;
    }
}

// Random damage to the code of a looping script: whatever the bytes turn
// into, the decoded run must end where the reader's run ends.
TEST_F(DecodedExpressions, DamagedScriptsGiveTheSameResultsReportsAndState)
{
    const ScriptFile clean = script::compile_script(R"(
function add(_a, _b) { return _a * 3 + _b; }
function $main() {
    _i = 0;
    while (_i < 30) {
        t += add(_i, (_i % 7) << 2) - (t > 900) * 5 + (_i & 3 | 8) / 2;
        _k = _i;  _k -= 2;  _k++;  u = _k * _k % 11 + max(_i, 3);
        _i++;
    }
    return t + u;
})");
    std::mt19937 random(72);
    for (int round = 0; round < 300; ++round) {
        ScriptFile damaged = clean;
        const int changes = 1 + int(random() % 3);
        for (int i = 0; i < changes; ++i)
            damaged.code[random() % damaged.code.size()] = uint8_t(random());
        script_files["start.hgo"] = script_file_write(damaged);
        const auto run = [] {
            interp.steps_left = 3000;
            try {
                return script_run_file("start", 0);
            } catch (const EngineExit& exit) {
                return -1000 - exit.code;
            } catch (const std::runtime_error&) {
                return -2000;  // a jump to a file the test does not serve
            }
        };
        expect_same(run, "round " + std::to_string(round));
    }
}

TEST_F(DecodedExpressions, MalformedExpressionsAreHandedBackToTheReader)
{
    using Build = std::function<void(ScriptAsm&)>;
    const std::pair<const char*, Build> cases[] = {
        {"assignment to a literal", [](ScriptAsm& a) { a.num(1).num(2).op(kAssign); }},
        {"increment codes that change nothing", [](ScriptAsm& a) { a.var("v").op(0x0242).num(3).op(0x024F).op(kOpAdd); }},
        {"increment of a value", [](ScriptAsm& a) { a.var("v").num(2).op(kOpAdd).op(kIncrement); }},
        // The target's value read by the increment before it is assigned.
        {"increment of an assignment's target", [](ScriptAsm& a) { a.var("v").op(kIncrement).var("v").op(kAssign); }},
        {"operator short of operands", [](ScriptAsm& a) { a.op(kOpAdd).var("v").op(kOpSubtract).num(4); }},
        {"two values left at the close", [](ScriptAsm& a) { a.var("v").num(4); }},
        {"unknown item", [](ScriptAsm& a) { a.var("v").code(0x0177).num(4); }},
        {"operand stack overflow", [](ScriptAsm& a) {
             for (int i = 0; i < kExpressionStackSize + 2; ++i)
                 a.num(i);
             for (int i = 0; i < kExpressionStackSize + 1; ++i)
                 a.op(kOpAdd);
         }},
        {"nested level with a value function", [](ScriptAsm& a) {
             a.var("v").begin().value_call(0x1012).value(3).value(9).end().op(kAssignAdd);
         }},
    };
    for (const auto& [what, build] : cases) {
        ScriptAsm a;
        a.begin();
        build(a);
        a.end();
        a.begin().var("v").end();  // a second expression after it
        add_file("t", a);
        const auto run = [&] {
            var_set("v", 5, 0);
            script_load("t", 0);
            uint32_t sum = 0;
            for (int i = 0; i < 3; ++i) {
                current_frame().pc = 0;
                sum = sum * 31 + uint32_t(scr_get_value());
                sum = sum * 31 + uint32_t(current_frame().pc);
            }
            return int32_t(sum + uint32_t(scr_get_value()));
        };
        expect_same(run, what);
    }
}

TEST_F(DecodedExpressions, TruncatedExpressionReportsAsTheReaderDoes)
{
    using Build = std::function<void(ScriptAsm&)>;
    const std::pair<const char*, Build> cases[] = {
        {"cut after a name", [](ScriptAsm& a) { a.begin().var("v").num(2).op(kOpAdd).var("w"); }},
        // The code ends where the variable's name would begin.
        {"cut before a name", [](ScriptAsm& a) { a.begin().var("v").num(2).op(kOpAdd).code(kItemVariable); }},
    };
    for (const auto& [what, build] : cases) {
        ScriptAsm a;
        build(a);
        add_file("t", a);
        const auto run = [] {
            script_load("t", 0);
            uint32_t sum = 0;
            for (int i = 0; i < 3; ++i) {
                current_frame().pc = 0;
                sum = sum * 31 + uint32_t(scr_get_value()) + uint32_t(current_frame().pc);
            }
            return int32_t(sum);
        };
        const Outcome outcome = expect_same(run, what);
        EXPECT_FALSE(outcome.reports.empty()) << what;
    }
}

// A statement inside a called function sees the same state, the caller's
// pc included, as with the bytes read directly: a save taken there holds
// the byte offset the plain reader would have left.
TEST_F(DecodedExpressions, StateSeenInsideACallIsTheSame)
{
    static std::vector<std::vector<uint8_t>> seen;
    constexpr uint16_t probe = 0x2002;  // grp_update_lock: no operands
    ASSERT_TRUE(statement_handler_set(probe, [](uint16_t) { seen.push_back(state_bytes()); }));
    const struct {
        const char* source;
        size_t probes;
    } cases[] = {
        {R"(
function inner(_a) { grp_update_lock;  return _a + 1; }
function $main() {
    _i = 0;
    while (_i < 4) { x += (_i * 2 + inner(_i + inner(_i))) * 3;  _i++; }
    return x;
})", 8},
        // Between the statements of a loop, in a branch and after it: the
        // loop goes on from the middle once the statement has run.
        {R"(
function $main() {
    _i = 0;
    while (_i < 6) {
        x += _i;
        if (_i % 2) { grp_update_lock;  x *= 3; } else { x -= 1; }
        _i++;
        if (_i == 4) continue;
        grp_update_lock;
    }
    return x;
})", 8},
    };
    for (const auto& c : cases) {
        add_source("start", c.source);
        std::vector<std::vector<uint8_t>> plain_seen;
        for (int decode_run : {0, 1, 2}) {
            seen.clear();
            run_with(decode_run, [] { return script_run_file("start", 0); });
            ASSERT_EQ(seen.size(), c.probes);
            if (decode_run == 0)
                plain_seen = seen;
            else
                EXPECT_TRUE(seen == plain_seen) << "decode run " << decode_run;
        }
    }
    statement_handler_set(probe, nullptr);
}

// Things that happen inside a called function and change how it ends: a
// run that unwinds, a load of a snapshot taken inside another call, a step
// limit set in the middle, output left to reveal before the return.
TEST_F(DecodedExpressions, CallsThatEndAnotherWayGiveTheSameState)
{
    constexpr uint16_t probe = 0x2002;  // grp_update_lock: no operands
    static int hits;
    static bool pending;
    static bool reads_show_text;
    static int reads;
    static void (*on_hit)(int);
    ASSERT_TRUE(statement_handler_set(probe, [](uint16_t) { on_hit(++hits); }));
    add_source("init", "function $main() { return 0; }");
    const std::string functions = R"(
function probe_in(_a) { grp_update_lock;  return _a + 1; }
function ret(_a) { return probe_in(_a) * 2; }
function body(_a, _b) { _c = _a + _b;  grp_update_lock;  return _c; }
function leaf(_a) { return _a * 3 + 1; }
function chain(_a) { _c = _a * 2;  _d = body(_c, 1) + _c;  _e = _d % 7;  return _d + _e; }
function assigns(_a) { g = probe_in(_a) * 3 + g;  g = g % 1000 + _a;  return g; }
)";
    // The calls inside a longer expression, as whole statements `v = f(...)`,
    // and calls of a leaf function, one inside another's arguments.
    const std::string mains[] = {R"(
function $main() {
    _i = 0;
    while (_i < 6) { x += ret(_i) + body(_i, 2) * 100;  _i++; }
    return x;
})", R"(
function $main() {
    _i = 0;
    while (_i < 6) { _r = ret(_i);  g = probe_in(_r);  _r = body(_i, g);  x += _r + g;  _i++; }
    return x;
})", R"(
function $main() {
    _i = 0;
    while (_i < 6) { x += leaf(_i) + leaf(probe_in(_i)) * 10 + leaf(leaf(_i) + x % 3) * 100;  _i++; }
    return x;
})", R"(
function $main() {
    _i = 0;
    while (_i < 6) { _r = ret(_i);  y += _r;  x += _r + y;  _i++; }
    return x;
})", R"(
function $main() {
    _i = 0;
    while (_i < 6) { x += chain(_i) + chain(probe_in(_i)) * 10;  _i++; }
    return x;
})", R"(
function $main() {
    _i = 0;  g = 5;
    while (_i < 6) { x += assigns(_i) + g;  _i++; }
    return x;
})"};
    const std::pair<const char*, void (*)(int)> cases[] = {
        {"unwind inside a call", [](int hit) { interp.unwind = hit == 5; }},
        {"load of a snapshot taken inside a call",
         [](int hit) {
             if (hit == 3)
                 state_snapshot_take();
             if (hit == 8) {
                 interp.unwind = 1;
                 interp.load_request = 1;
             }
         }},
        {"step limit set inside a call", [](int hit) { interp.steps_left = hit == 3 ? 9 : interp.steps_left; }},
        {"step limit lifted, then set again inside calls",
         [](int hit) { interp.steps_left = hit == 1 ? -1 : hit == 3 ? 9 : interp.steps_left; }},
        // Returns enough to end the loops of the called functions and their caller.
        {"returns left waiting by a call", [](int hit) { interp.return_count = hit == 4 ? 3 : interp.return_count; }},
        // Returns mark the text read, which may leave output to reveal.
        {"output to reveal before the return", [](int) { reads_show_text = true; }},
        // The caller's pc moved from inside a call (as a state written from
        // outside may leave it): the caller reads on from there.
        {"caller's pc moved inside a call",
         [](int hit) {
             if (hit == 2)
                 game_state.frames[game_state.level - 1].pc = 0;
         }},
    };
    script_services().moji_out_pending = &pending;
    script_services().mark_read = [] { pending = pending || (reads_show_text && ++reads % 3 == 0); };
    script_services().moji_out_flush = [] {
        pending = false;
        var_set("flushes", var_get("flushes", 0) + 1, 0);
    };
    for (const std::string& main : mains) {
        add_source("start", functions + main);
        for (const auto& [what, behaviour] : cases) {
            on_hit = behaviour;
            expect_same([] {
                hits = reads = 0;
                pending = reads_show_text = false;
                return script_run_file("start", 0);
            }, what);
        }
    }
    statement_handler_set(probe, nullptr);
}

// A plain assignment's target is not looked up before the assignment;
// but when a call on its right side leaves the caller's pc elsewhere, the
// reader goes on from there with the stack, the target's value in it: here
// an addition that takes it.
TEST_F(DecodedExpressions, AnAssignmentTargetHandedOverMidwayKeepsItsValue)
{
    constexpr uint16_t probe = 0x2002;  // grp_update_lock: no operands
    static int32_t moved_to;
    ASSERT_TRUE(statement_handler_set(probe, [](uint16_t) { game_state.frames[game_state.level - 1].pc = moved_to; }));
    const ScriptFile file = script::compile_script(R"(
function pattern(_a, _b) { _a + _b; }
function mover(_a) { grp_update_lock;  return _a + 1; }
function assigns(_a) { g = mover(_a) * 3;  return g; }
function $main() {
    g = 40;
    t = assigns(2);
    return t * 1000 + g;
})");
    // `_b` and the addition after it, in `pattern`.
    const uint8_t tail[] = {0x01, 0x20, '_', 'b', 0, 0x01, 0xC3};
    const auto found = std::search(file.code.begin(), file.code.end(), std::begin(tail), std::end(tail));
    ASSERT_NE(found, file.code.end());
    moved_to = int32_t(found - file.code.begin()) + 5;
    script_files["start.hgo"] = script_file_write(file);
    const Outcome plain = expect_same([] { return script_run_file("start", 0); }, "pc moved inside an assignment's call");
    EXPECT_EQ(plain.result, 43040) << "the call's 3 added to the target's 40";
    statement_handler_set(probe, nullptr);
}

// The state block replaced under the caller's cached entries, at the same
// point of the same call: the globals sit at other positions in the
// restored tables, and the caller reads and writes them after the call.
TEST_F(DecodedExpressions, AStateRestoredInsideACallIsReadAfresh)
{
    constexpr uint16_t probe = 0x2002;  // grp_update_lock: no operands
    static int hits;
    ASSERT_TRUE(statement_handler_set(probe, [](uint16_t) {
        ++hits;
        if (hits == 2)
            state_snapshot_take();
        if (hits == 5)
            state_snapshot_restore();
    }));
    add_source("start", R"(
function mark(_a) { _m = _a + 1;  grp_update_lock;  return _m; }
function $main() {
    _i = 0;  t = 0;
    while (_i < 8) {
        a = _i + 1;  b = _i + 2;
        if (_i % 2) { a = 0;  a = _i + 3; } else { b = 0;  b = _i + 5; }
        t = t + mark(_i) + a * 10 + b;
        t += a + b;  a += t % 5;  b = a;
        _i++;
    }
    return t + a;
})");
    const Outcome plain = expect_same([] {
        hits = 0;
        return script_run_file("start", 0);
    }, "a state restored inside a call");
    EXPECT_EQ(plain.result, 828);
    EXPECT_EQ(hits, 11) << "the restored loop runs three turns again";
    statement_handler_set(probe, nullptr);
}

// A local table that fills up reports the same and leaves the same state,
// whichever way its statements run.
TEST_F(DecodedExpressions, AFullLocalTableIsReportedTheSame)
{
    std::string body;
    for (int i = 0; i <= local_var_count; ++i)
        body += "_v" + std::to_string(i) + (i % 2 ? " = 7;  " : "++;  ");
    add_source("start", "function fill() { " + body + "return _v3; }\n"
                        "function $main() { _i = 0;  while (_i < 3) { t += fill();  _i++; }  return t; }");
    const Outcome outcome = expect_same([] { return script_run_file("start", 0); }, "full local table");
    EXPECT_FALSE(outcome.reports.empty());
}

// A step limit that runs out anywhere in a loop stops it at the same
// statement, decoded or read.
TEST_F(DecodedExpressions, AStepLimitStopsAtTheSameStatement)
{
    add_source("start", R"(
function step(_i) { return _i * 3 + 1; }
function $main() {
    _i = 0;
    while (_i < 9) {
        _k = step(_i);
        if (_k % 7 == 3 || _i > 6) { t += _k % 100 / 3 - (_i & 15); } else { t -= 1; }
        _i++;
    }
    return t;
})");
    expect_same_at_every_limit(90);
}

// The same for callees whose expression statements before the return run
// without a statement loop of their own.
TEST_F(DecodedExpressions, AStepLimitStopsAtTheSameStatementInsideACallee)
{
    add_source("start", R"(
function inner(_a) { _m = _a + 1;  _m *= 2;  return _m; }
function step(_i) { _j = _i * 3;  _k = inner(_j) + 1;  _j = 0;  return _k + _j; }
function $main() {
    _i = 0;
    while (_i < 6) { t += step(_i) % 50;  _i++; }
    return t;
})");
    expect_same_at_every_limit(120);
}

// Calls that reach other files: a resident file's function called from
// an expression and from inside a called function, and a called function
// that loads files pushing others out of the cache (a code area freed).
TEST_F(DecodedExpressions, CallsThatReachOtherFilesGiveTheSameState)
{
    // Two files of 300 KB: both do not fit the cache's budget with the caller.
    std::string padding = "function pad() {";
    for (int i = 0; i < 300; ++i)
        padding += " \"" + std::string(1000, 'a') + "\";";
    add_source("big1", "function $main() { big += 1;  return; }\n" + padding + " }");
    add_source("big2", "function $main() { big += 2;  return; }\n" + padding + " }");
    add_source("lib", "function $main() { return; }\nfunction libf(_a) { return _a + 100; }");
    add_source("start", R"(
function own(_a) { return libf(_a) * 2; }
function evict(_a) { file_call("big1");  file_call("big2");  return _a + 1; }
function $main() {
    file_call_resident("lib");
    _i = 0;
    while (_i < 4) { t += own(_i) + libf(_i) + evict(_i) * 1000;  _i++; }
    return t;
})");
    const Outcome outcome = expect_same([] {
        files_read.clear();
        return script_run_file("start", 0);
    }, "other files");
    EXPECT_EQ(outcome.result, 2 * (400 + 6) + (400 + 6) + 1000 * 10);
    EXPECT_EQ(std::count(files_read.begin(), files_read.end(), "big1.hgo"), 4) << "big1 is pushed out each time";
}

// An engine exit, or a jump to a file the test does not serve, ends the
// run with a result of its own.
int32_t run_to_end()
{
    try {
        return script_run_file("start", 0);
    } catch (const EngineExit& exit) {
        return -1000 - exit.code;
    } catch (const std::runtime_error&) {
        return -2000;
    }
}

// Leaf calls where the frames or the expression nesting run out: the
// general way reports, and so must the decoded one.
TEST_F(DecodedExpressions, LeafCallsAtTheLimitsAreReportedTheSame)
{
    constexpr uint16_t probe = 0x2002;  // grp_update_lock: no operands
    add_source("init", "function $main() { return 0; }");
    const struct {
        const char* what;
        const char* source;
    } cases[] = {
        {"a leaf call one frame past the last", R"(
function leaf(_a) { return _a + 1; }
function down(_n) { if (_n == 0) return leaf(_n);  return down(_n - 1) + 1; }
function $main() { t = down(17);  return t + down(18); }
)"},
        // The probe leaves the next statement's expression at the deepest
        // nesting: the callee's body is one level too deep, and so are the
        // arguments, literals and variables too.
        {"a leaf call at the deepest expression nesting", R"(
function tick() { return n++; }
function $main() { _i = 0;  while (_i < 4) { if (_i == 2) grp_update_lock;  t += tick();  _i++; }  return t; }
)"},
        {"arguments at the deepest expression nesting", R"(
function scale(_a, _b) { return _a * 3 + _b; }
function $main() { _i = 0;  while (_i < 4) { if (_i == 2) grp_update_lock;  t += scale(_i, 2);  _i++; }  return t; }
)"},
    };
    ASSERT_TRUE(statement_handler_set(probe, [](uint16_t) { expression_depth = expression_depth_max - 1; }));
    for (const auto& c : cases) {
        add_source("start", c.source);
        const auto run = [] {
            expression_depth = 0;
            const int32_t result = run_to_end();
            expression_depth = 0;
            return result;
        };
        const Outcome outcome = expect_same(run, c.what);
        EXPECT_FALSE(outcome.reports.empty()) << c.what;
    }
    statement_handler_set(probe, nullptr);
}

TEST_F(DecodedExpressions, ATraceShowsTheSameStatements)
{
    add_source("start", R"(
function leaf(_a) { return _a * 3 + 1; }
function $main() { _i = 0;  while (_i < 3) { t += leaf(_i) + leaf(t);  _i++; }  return t; }
)");
    host().options.trace = true;
    std::string plain;
    for (int decode_run : {0, 1, 2}) {
        testing::internal::CaptureStderr();
        run_with(decode_run, [] { return script_run_file("start", 0); });
        const std::string trace = testing::internal::GetCapturedStderr();
        if (decode_run == 0)
            plain = trace;
        else
            EXPECT_EQ(trace, plain) << "decode run " << decode_run;
    }
    EXPECT_NE(plain.find("start.hgo(leaf)"), std::string::npos) << plain;
}

// A caller whose frame names another file (as a state block written from
// outside may leave it) calls into the file its frame names, as with the
// bytes read directly; here a twin of the caller's file with another body.
TEST_F(DecodedExpressions, ACallerFrameNamingAnotherFileCallsIntoIt)
{
    constexpr uint16_t probe = 0x2002;  // grp_update_lock: no operands
    ASSERT_TRUE(statement_handler_set(probe, [](uint16_t) {
        ScriptFrame& frame = current_frame();
        std::memset(frame.file, 0, sizeof frame.file);
        std::memcpy(frame.file, "twin.hgo", 8);
    }));
    const auto source = [](int times) {
        return "function leaf(_a) { return _a * " + std::to_string(times) + " + 1; }\n"
               "function $main() { _i = 0;  while (_i < 4) { if (_i == 2) grp_update_lock;  t += leaf(_i);  _i++; }"
               "  return t; }";
    };
    add_source("start", source(3));
    add_source("twin", source(5));
    const Outcome outcome = expect_same([] { return script_run_file("start", 0); }, "frame naming a twin");
    EXPECT_EQ(outcome.result, 1 + 4 + 11 + 16);
    statement_handler_set(probe, nullptr);
}

TEST_F(DecodedExpressions, AChangedFileIsDecodedAfresh)
{
    expr_programs_set_decode_run(1);
    const auto loop = [](int step) {
        return "function times(_a) { return _a * " + std::to_string(step) + "; }\n"
               "function $main() { _i = 0; while (_i < 5) { t += times(_i); _i++; } return t; }";
    };
    add_source("start", loop(3));
    EXPECT_EQ(script_run_file("start", 0), 30);
    // The same file with other bytes, loaded again (possibly at the same address).
    add_source("start", loop(7));
    for (int i = 0; i < 3; ++i) {
        script_cache_clear();
        game_state_clear();
        EXPECT_EQ(script_run_file("start", 0), 70);
    }
}

}  // namespace
