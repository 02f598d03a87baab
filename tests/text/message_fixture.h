// The message window on its own: a console record of the test's, page 10
// on a headless screen, and links that record the callbacks the message
// window makes instead of running scripts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/sjis.h"
#include "tests/graphics/graphics_fixture.h"
#include "text/console_record.h"
#include "text/message_console.h"
#include "text/message_layout.h"
#include "text/message_links.h"
#include "text/message_script.h"
#include "text/message_state.h"
#include "text/message_stream.h"
#include "text/text_draw.h"

namespace r72::test {

// One callback made by the message window: arguments is filled only by links.callback, and text
// only by links.callback_with_text, converted with sjis_to_utf8.
struct CallbackCall {
    std::string name;
    std::vector<int32_t> arguments;
    std::string text;  // the text argument, UTF-8
};

class MessageTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        record = std::make_unique<ConsoleRecord>();
        // The record is bound and the links and state are reset before anything runs, so every
        // test starts from the same message state.
        console_record_bind(record.get());
        message_script_links_reset();
        message_audio_links_reset();
        message_state_clear();
        // Settings go back to their defaults each time, so a test that switches one on does not
        // change the next test.
        message_state().settings = MessageSettings{};
        MessageScriptLinks& links = message_script_links();
        // Any function name counts as existing, and callbacks are recorded and return 0 without
        // running a script.
        links.function_exists = [](std::string_view) { return true; };
        links.callback = [this](std::string_view name, std::initializer_list<int32_t> arguments) {
            calls.push_back({std::string(name), arguments, {}});
            return 0;
        };
        links.callback_with_text = [this](std::string_view name, std::string_view text) {
            calls.push_back({std::string(name), {}, sjis_to_utf8(text)});
        };
        links.report = [this](std::string_view text) { reports.push_back(sjis_to_utf8(text)); };
        links.in_callback = [this] { return in_callback; };
        // A fixed speed of 50 lets the layout tests compute the reveal time exactly.
        links.text_speed = [] { return 50; };
        text_init();
        // The layout tests rely on 8 pixels per byte and 16-pixel lines with this font on an 80 by
        // 200 console.
        CreateVIDPAGE(10, 640, 480, true);
        console_rect_set(0, 0, 80, 200);
        message_font_control(16, 16, 8, 4);
        console_make();
        // Drops whatever the setup itself recorded, so tests see only their own calls.
        calls.clear();
    }

    void TearDown() override
    {
        // The record is a member destroyed after TearDown, so it is unbound first to leave no
        // pointer to it behind.
        console_record_bind(nullptr);
        message_script_links_reset();
        message_audio_links_reset();
        message_state_clear();
        GraphicsTest::TearDown();
    }

    // Entries given in UTF-8 are queued one after the other.
    void say(std::initializer_list<std::string> entries)
    {
        for (const std::string& entry : entries)
            message_entry(entry.empty() || entry[0] == '\x5C' ? entry : utf8_to_sjis(entry));
        moji_out_flush(true);
    }

    // The areas revealed, as (y, x, bytes) per $cb_moji_out call.
    std::vector<std::vector<int32_t>> revealed() const
    {
        std::vector<std::vector<int32_t>> out;
        for (const CallbackCall& call : calls)
            if (call.name == "$cb_moji_out")
                out.push_back({call.arguments[1], call.arguments[0], (call.arguments[2] - 2) / 8});
        return out;
    }

    std::vector<std::string> callback_names() const
    {
        std::vector<std::string> names;
        for (const CallbackCall& call : calls)
            names.push_back(call.name);
        return names;
    }

    std::unique_ptr<ConsoleRecord> record;
    std::vector<CallbackCall> calls;
    std::vector<std::string> reports;
    bool in_callback = false;
};

inline std::string control(uint8_t code) { return message_control_entry(code); }

}  // namespace r72::test
