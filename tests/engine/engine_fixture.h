// A fresh script engine for each test: cleared state and cache, script
// files served from memory, message boxes recorded and answered by the
// test, debug mode on.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_statements.h"
#include "engine/game_state.h"
#include "engine/interpreter.h"
#include "engine/script_cache.h"
#include "engine/script_error.h"
#include "engine/script_services.h"
#include "engine/string_area.h"
#include "engine/variables.h"
#include "host/engine_exit.h"
#include "host/platform.h"
#include "host/sjis.h"
#include "script_asm.h"

namespace r72::test {

struct RecordedBox {
    BoxKind kind;
    std::string text;  // UTF-8
};

class RecordingBoxes : public MessageBoxes {
public:
    BoxAnswer show(BoxKind kind, std::string_view, std::string_view text_sjis) override
    {
        shown.push_back({kind, sjis_to_utf8(text_sjis)});
        return answer;
    }
    std::vector<RecordedBox> shown;
    BoxAnswer answer = BoxAnswer::ok;
};

inline std::map<std::string, std::vector<uint8_t>> script_files;
inline std::vector<std::string> files_read;

inline std::vector<uint8_t> read_test_script(std::string_view name)
{
    files_read.emplace_back(name);
    auto found = script_files.find(std::string(name));
    if (found == script_files.end())
        throw std::runtime_error("no test script " + std::string(name));
    return found->second;
}

// Statements a test's scripts may run: a loop whose guard never lets go
// ends there, and the test fails on what it left, instead of hanging.
constexpr int64_t test_step_limit = 20'000'000;

inline void interpreter_reset()
{
    interp = InterpreterState{};
    interp.steps_left = test_step_limit;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto platform = std::make_unique<Platform>();
        auto recording = std::make_unique<RecordingBoxes>();
        boxes = recording.get();
        platform->boxes = std::move(recording);
        host_install(std::move(platform));
        end_handlers_clear();
        script_set_debug_mode(true);
        game_state_clear();
        string_area_clear();
        persistent_vars_clear();
        script_cache_clear();
        script_cache_set_reader(read_test_script);
        script_files.clear();
        files_read.clear();
        interpreter_reset();
        script_services() = ScriptServices{};
        engine_statements_install();
    }
    void TearDown() override { host_install(nullptr); }

    void add_file(const std::string& name, const ScriptAsm& script) { script_files[name + ".hgo"] = script.file(); }

    // Makes a code area of `script` current at level 0, pc 0.
    void run_code(const ScriptAsm& script)
    {
        add_file("t", script);
        script_cache_clear();
        script_load("t", 0);
        current_frame().pc = 0;
    }

    std::vector<std::string> box_texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes->shown)
            texts.push_back(box.text);
        return texts;
    }
    // The first line of each report.
    std::vector<std::string> reports() const
    {
        std::vector<std::string> lines;
        for (const auto& box : boxes->shown)
            lines.push_back(box.text.substr(0, box.text.find('\n')));
        return lines;
    }

    RecordingBoxes* boxes = nullptr;
};

}  // namespace r72::test
