// Input files of headless runs: timed events, one per line.
//
//   # a comment; blank lines are ignored
//   TIME EVENT [ARGUMENTS]
//
// TIME is the virtual millisecond at which the event happens, either
// absolute ("1500") or relative to the previous line ("+100"). Events:
//
//   move X Y                 pointer moves to (X, Y), client coordinates
//   ldown|lup|rdown|rup|mdown|mup [X Y]
//                            a mouse button goes down or up (at X, Y, else
//                            where the pointer is)
//   click|rclick|mclick [X Y]  down and up of that button
//   wheel DELTA              wheel turn; 120 is one notch away from the user
//   keydown|keyup|key KEY    a key goes down, up, or both; KEY is a name
//                            (enter, escape, space, tab, backspace, up, down,
//                            left, right, home, end, pageup, pagedown, insert,
//                            delete, shift, ctrl, alt, capslock, f1..f24,
//                            a..z, 0..9) or a virtual-key code (13, 0x0D)
//   text WORDS               typed characters (UTF-8, sent as Shift-JIS)
//   pad BUTTONS [X Y]        controller state: button bits (bit 0 decide,
//                            bit 1 cancel) and stick position -32768..32767
//   unplug                   the controller goes away
//   caps on|off              Caps Lock toggle state
//   focus on|off             the window gains or loses the focus
//   close                    the player closes the window
//   message ID [W L]         posts a raw window message (numbers)
//   menu ID                  chooses the menu bar's command ID (40002..40101)
//
// Dialogs (name entry, file pickers, the volume and speed dialogs) take
// their answers from the same events while they are open: `text` types
// into the field with the focus (the first typing replaces what the field
// held, as its text is selected when it gets the focus), `key backspace`
// deletes a character, `key tab` moves to the next field, `key enter`
// decides and `key escape` cancels. In the volume and speed dialogs a field
// is a slider (the typed number is its position) or a check box (0 or 1).
//   answer ok|cancel|yes|no  the answer to the next message box (boxes
//                            take these in order, then --answer)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace r72 {

enum class InputEventKind {
    move, left_down, left_up, right_down, right_up, middle_down, middle_up,
    wheel, key_down, key_up, text, pad, unplug, caps, focus, close, message, answer,
};

struct InputEvent {
    uint32_t time = 0;
    InputEventKind kind = InputEventKind::move;
    bool has_point = false;
    int x = 0, y = 0;
    int64_t value = 0;     // wheel delta, key code, button bits, flag, message id, answer
    int64_t wparam = 0;
    int64_t lparam = 0;
    std::string text;
};

// Parses an input file. Returns false with `error` naming the line on a
// malformed line; the events come out in time order (lines of the same time
// keep their order, and down/up pairs are split 0 ms apart).
bool input_script_parse(std::string_view source, std::vector<InputEvent>& out, std::string& error);

// The virtual-key code of a key name ("enter", "f5", "a"), or -1.
int virtual_key_from_name(std::string_view name);
// A name of a virtual-key code that virtual_key_from_name reads back:
// "enter", "a", "f5", or the code itself ("0xC0").
std::string virtual_key_name(uint32_t code);

// The line or lines of an input file that give `event` back when parsed,
// each ended by a newline, with the absolute time. Typed text the line form
// cannot hold (a '#', spaces at either end or in a row, control characters)
// comes out as one character message per Shift-JIS byte, which is how text
// reaches the engine anyway.
std::string input_event_format(const InputEvent& event);

}  // namespace r72
