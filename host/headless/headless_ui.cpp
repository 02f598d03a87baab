/*
 * Implements the headless dialogs by typing into text fields from the scripted input. TypedFields
 * runs a modal loop on the platform's event queue, gathering Shift JIS character messages into
 * UTF-8 field text, and it ends on Enter, Escape or a close. Name entry, file picking and forms
 * each build their fields, run the loop and write one line with the outcome to standard error and
 * to the log; a text box is only logged. A form shows each slider and check box as a numeric text
 * field and pushes parsed values back into the controls.
 */
#include "host/headless/headless_ui.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "host/platform.h"
#include "host/sjis.h"
#include "host/virtual_keys.h"
#include "host/window_message.h"

namespace r72 {

namespace {

// A wait that sees no message for this much virtual time runs the tick, so messages arriving in
// between put the tick off.
constexpr uint32_t tick_ms = 20;

// Shift JIS lead-byte ranges: a byte in them starts a two-byte character.
bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void drop_last_character(std::string& utf8)
{
    // Pops bytes until a byte that is not a UTF-8 continuation byte has gone, which removes one
    // whole character, for example all three bytes of a kana.
    while (!utf8.empty()) {
        const unsigned char c = static_cast<unsigned char>(utf8.back());
        utf8.pop_back();
        if ((c & 0xC0) != 0x80)
            break;
    }
}

// A modal loop over the scripted input: typed characters go to the field
// with the focus, Tab moves the focus, Enter decides and Escape cancels.
// `changed` hears of each edit; `tick` runs every 20 ms.
class TypedFields {
public:
    explicit TypedFields(std::vector<std::string*> fields) : fields_(std::move(fields)) {}

    std::function<void(size_t field)> changed = [](size_t) {};
    std::function<void()> tick = [] {};

    bool run()
    {
        EventQueue& events = *host().events;
        for (;;) {
            WindowMessage message;
            if (!events.wait(message, tick_ms)) {
                tick();
                continue;
            }
            if (message.id == wm::close) {
                events.post(message);  // the window's own close follows the dialog
                return false;
            }
            if (message.id == wm::character) {
                type(static_cast<unsigned char>(message.wparam));
                continue;
            }
            if (message.id != wm::key_down)
                continue;
            switch (message.wparam) {
            case vk::enter: return true;
            case vk::escape: return false;
            case vk::tab:
                if (!fields_.empty())
                    focus_ = (focus_ + 1) % fields_.size();
                // After Tab, the next typed character replaces the focused field's text instead of
                // adding to it.
                fresh_ = true;
                break;
            case vk::back:
                if (!fields_.empty()) {
                    drop_last_character(*fields_[focus_]);
                    // After Backspace, typing appends to what is left rather than replacing it.
                    fresh_ = false;
                    changed(focus_);
                }
                break;
            default: break;
            }
        }
    }

private:
    void type(unsigned char byte)
    {
        if (fields_.empty() || byte < 0x20)
            return;
        pending_ += static_cast<char>(byte);
        // A lead byte waits in pending_ for its trail byte, so the two are converted together.
        if (pending_.size() == 1 && is_lead(byte))
            return;  // the second byte follows
        std::string& field = *fields_[focus_];
        // The first character typed into a fresh field replaces its starting text, so a prefilled
        // value is overwritten rather than extended.
        if (fresh_)
            field.clear();
        fresh_ = false;
        field += sjis_to_utf8(pending_);
        pending_.clear();
        changed(focus_);
    }

    std::vector<std::string*> fields_;
    size_t focus_ = 0;
    bool fresh_ = true;
    std::string pending_;
};

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

void HeadlessUi::write_log(std::string line)
{
    std::fprintf(stderr, "r72: dialog: %s\n", line.c_str());
    log_.push_back(std::move(line));
}

void HeadlessUi::set_menu_bar(std::vector<MenuBarItem> bar, std::function<bool(uint32_t)>) { bar_ = std::move(bar); }

bool HeadlessUi::name_entry(NameEntryForm& form)
{
    TypedFields fields({&form.family, &form.given});
    const bool decided = fields.run();
    write_log(form.title + " -> " + (decided ? "ok " + in_quotes(form.family) + " " + in_quotes(form.given) : "cancel"));
    return decided;
}

bool HeadlessUi::file_picker(FilePickerForm& form)
{
    // A form error is logged on its own line before the loop starts.
    if (!form.error.empty())
        write_log(form.title + ": " + form.error);
    TypedFields fields({&form.name});
    const bool decided = fields.run();
    write_log(form.title + " -> " + (decided ? "ok " + in_quotes(form.name) : "cancel"));
    return decided;
}

int HeadlessUi::form(FormDialog& dialog)
{
    // One text field per slider and check box, holding its value.
    std::vector<FormControl*> controls;
    std::vector<std::string> texts;
    for (FormControl& control : dialog.controls)
        if (control.kind == FormControl::Kind::slider || control.kind == FormControl::Kind::check)
            controls.push_back(&control);
    // Reserved so that push_back never reallocates, since fields holds pointers into texts that
    // must stay valid.
    texts.reserve(controls.size());
    std::vector<std::string*> fields;
    for (FormControl* control : controls) {
        texts.push_back(std::to_string(control->value));
        fields.push_back(&texts.back());
    }
    TypedFields typed(fields);
    typed.changed = [&](size_t index) {
        FormControl& control = *controls[index];
        int value = 0;
        const std::string& text = texts[index];
        // Disabled controls and text that does not start with a number are ignored; from_chars
        // reads "12a" as 12.
        if (!control.enabled || std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{})
            return;
        // A check box takes any nonzero number as 1, and a slider is clamped to its range, so 150
        // on a range of 0 to 100 gives 100.
        if (control.kind == FormControl::Kind::check)
            value = value != 0;
        else
            value = std::clamp(value, control.low, control.high);
        // Nothing is reported when the value is unchanged.
        if (value == control.value)
            return;
        control.value = value;
        dialog.changed(dialog, control.id);
    };
    typed.tick = [&] { dialog.tick(dialog); };
    // The outcome is 1 for Enter and 2 for Escape or a close, and it is passed to changed in the
    // control-id argument.
    const int result = typed.run() ? 1 : 2;
    dialog.changed(dialog, result);
    std::string line = dialog.title + " -> " + (result == 1 ? "ok" : "cancel");
    for (FormControl* control : controls)
        line += " " + std::to_string(control->id) + "=" + std::to_string(control->value);
    write_log(line);
    return result;
}

void HeadlessUi::text_box(const std::string& title, const std::string& text)
{
    std::string flat;
    for (char c : text)
        flat += c == '\n' ? std::string("\\n") : std::string(1, c);
    write_log(title + " " + in_quotes(flat) + " -> ok");
}

}  // namespace r72
