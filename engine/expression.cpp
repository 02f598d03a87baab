#include "engine/expression.h"

#include <cstring>
#include <string>

#include "engine/bytecode.h"
#include "engine/expression_program.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/name_site.h"
#include "engine/script_cache.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/value_functions.h"
#include "engine/variables.h"
#include "host/sjis.h"

namespace r72 {

namespace {

struct Operand {
    int32_t value;
    uint16_t kind;
    uint8_t name_length;
    char name[var_name_size];
    // The site the variable's name was read at, while it stays true.
    NameSite* site;
    const uint8_t* site_code;
    uint32_t site_epoch;
};

int32_t call_function(std::string_view code_name)
{
    // The arguments may call functions of other files: the name is kept
    // before the code area it lies in can change.
    const std::string name(code_name);
    read_arguments();
    ScriptFrame record;
    if (script_find_function(name, 1, record) != 0) {
        script_error_reportf("関数[%s]が見つかりませんでした。", name.c_str());
        return 0;
    }
    const int32_t result = script_call_nested(record);
    script_services().mark_read();
    return result;
}

void store(const Operand& target, int32_t value)
{
    if (target.kind != kItemVariable) {
        script_error_report(utf8_to_sjis("変数以外に代入しようとしました"));
        return;
    }
    NameSite* site = target.site;
    if (site && site->code == target.site_code && site->epoch == target.site_epoch &&
        site->epoch == code_area_epoch)
        var_set(site->name, value, game_state.level, site->hint);
    else
        var_set({target.name, target.name_length}, value, game_state.level);
}

}  // namespace

int expression_depth = 0;

int32_t expr_eval()
{
    if (expression_depth >= expression_depth_max) [[unlikely]] {
        script_error_report(utf8_to_sjis("式の入れ子が深すぎます"));
        return 0;
    }
    struct DepthGuard {
        DepthGuard() { ++expression_depth; }
        ~DepthGuard() { --expression_depth; }
    } guard;
    const int32_t saved_expression = interp.expression;
    interp.expression = 1;
    // The decoded program's path laid out first, its result not
    // pre-zeroed (script_bench 504.9M -> 503.7M instructions, callgrind).
    int32_t result;
    if (!expr_program_eval(result)) [[unlikely]]
        result = expr_items_eval({});
    interp.expression = saved_expression;
    return result;
}

int32_t expr_items_eval(std::span<const ExprSeed> seeds)
{
    Operand stack[kExpressionStackSize];
    int count = 0;
    bool overflow_reported = false;

    auto push = [&](int32_t value, uint16_t kind, std::string_view name = {}, NameSite* site = nullptr) {
        if (count == kExpressionStackSize) {
            if (!overflow_reported)
                script_error_report(utf8_to_sjis("式のスタックが溢れました"));
            overflow_reported = true;
            return;
        }
        Operand& entry = stack[count++];
        entry.value = value;
        entry.kind = kind;
        // Only a variable entry's name is ever read. Names are short and
        // the code goes on after them, so the whole buffer is copied at
        // once where the code area allows.
        if (kind == kItemVariable) {
            const size_t length = std::min(name.size(), var_name_max);
            const auto* start = reinterpret_cast<const uint8_t*>(name.data());
            if (start >= current_code.bytes && current_code.bytes + current_code.size - start >= var_name_size)
                std::memcpy(entry.name, name.data(), var_name_size);
            else if (length > 0)  // a name cut off by the end of the code has no bytes at all
                std::memcpy(entry.name, name.data(), length);
            entry.name_length = uint8_t(length);
            entry.site = site;
            if (site) {
                entry.site_code = site->code;
                entry.site_epoch = site->epoch;
            }
        }
    };
    // Makes sure an operator finds `needed` entries; reports the shortfall.
    auto short_of = [&](int needed) {
        if (count >= needed)
            return false;
        script_error_report(utf8_to_sjis("演算子の項が足りません"));
        if (count == 0)
            push(0, kItemLiteral);
        return true;
    };

    for (const ExprSeed& seed : seeds)
        push(seed.value, seed.kind, seed.name);

    // The frame, the code area and the pc are kept in locals across the
    // items that run no script (literals, variables, operators), which
    // saves reloading them from the game state on every item. The pc is
    // still written back at each step, so whatever reads the frame sees it;
    // `reload` picks them up again after an item that may run a script or
    // read its operand through the frame.
    ScriptFrame* frame = &current_frame();
    const uint8_t* code_bytes = current_code.bytes;
    int32_t code_size = current_code.size;
    int32_t pc = frame->pc;
    auto reload = [&] {
        frame = &current_frame();
        code_bytes = current_code.bytes;
        code_size = current_code.size;
        pc = frame->pc;
    };

    for (;;) {
        if (pc < 0 || pc >= code_size) [[unlikely]] {
            scr_get_code();  // reports the truncated code
            break;
        }
        uint16_t code;
        if (pc + 6 <= code_size) [[likely]] {
            const uint8_t* bytes = code_bytes + pc;
            code = uint16_t(bytes[0] << 8 | bytes[1]);
            if (code == kItemLiteral) {
                pc += 6;
                frame->pc = pc;
                push(decode_literal(bytes + 2), kItemLiteral);
                if (interp.unwind)
                    break;
                continue;
            }
            pc += 2;
            frame->pc = pc;
        } else {
            code = scr_get_code();
            pc = frame->pc;
        }
        if (code >= kOperatorFirst && code <= kOperatorLast) {
            if (short_of(2))
                continue;
            Operand& left = stack[count - 2];
            const int32_t right = stack[count - 1].value;
            if (divides_by_zero(code, right))
                script_error_report(utf8_to_sjis("０で割ろうとしました"));
            left.value = apply_operator(code, left.value, right);
            left.kind = kItemLiteral;
            --count;
        } else if (code >= kAssignFirst && code <= kAssignLast) {
            if (short_of(2))
                continue;
            Operand& left = stack[count - 2];
            const int32_t right = stack[count - 1].value;
            if (divides_by_zero(code, right))
                script_error_report(utf8_to_sjis("０で割ろうとしました"));
            const int32_t value = apply_assignment(code, left.value, right);
            store(left, value);
            left.value = value;
            left.kind = kItemLiteral;
            --count;
        } else if (code >= kIncrementFirst && code <= kIncrementLast) {
            if (short_of(1))
                continue;
            const Operand& top = stack[count - 1];
            if (code == kIncrement)
                store(top, int32_t(uint32_t(top.value) + 1));
            else if (code == kDecrement)
                store(top, int32_t(uint32_t(top.value) - 1));
        } else if (code == kExpressionOpen) {
            push(expr_eval(), kExpressionOpen);
            reload();
        } else if (code == kItemLiteral) {
            push(scr_get_int(), kItemLiteral);
            reload();
        } else if (code == kItemVariable) {
            if (NameSite* site = read_name_site(*frame, code_bytes, code_size)) {
                pc = frame->pc;
                const int32_t value = var_get(site->name, game_state.level, site->hint);
                push(value, kItemVariable, site->name.text, site);
                if (interp.unwind)
                    break;
                continue;
            }
            std::string_view name = scr_get_name();
            name = name.substr(0, std::min(name.size(), var_name_max));
            push(var_get(name, game_state.level), kItemVariable, name);
            reload();
        } else if (code == kItemCall) {
            const std::string_view name = scr_get_name();
            const int32_t value = name.empty() ? value_function(scr_get_code()) : call_function(name);
            push(value, kItemCall);
            reload();
        } else if (code == kExpressionClose) {
            if (count != 1)
                script_error_report(utf8_to_sjis("カッコスタック変"));
            break;
        } else {
            script_bad_code(code, "式評価");
            break;
        }
        if (interp.unwind && (code == kExpressionOpen || code == kItemLiteral ||
                              code == kItemVariable || code == kItemCall))
            break;
    }
    return count > 0 ? stack[0].value : 0;
}

}  // namespace r72
