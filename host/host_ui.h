// The host's own user interface beside the game picture: the menu bar and
// the modal dialogs. The engine describes them in its own terms (menu
// command ids, check marks, dialog results); a backend shows them. Texts
// here are UTF-8, the backends' encoding.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace r72 {

// One entry of the menu bar. Labels carry the access key as "&X"; a hint
// (a key name shown right-aligned) comes after a tab in the source texts and
// is kept apart here.
struct MenuBarItem {
    enum class Kind { command, separator, popup };
    Kind kind = Kind::command;
    std::string label;
    std::string hint;
    uint32_t command = 0;
    bool checked = false;
    bool enabled = true;
    bool right = false;  // a top-level popup placed at the right end
    std::vector<MenuBarItem> items;
};

// The label without its access-key marker: "ファイル(&F)" -> "ファイル(F)".
std::string menu_label_text(const std::string& label);

// The hero name entry: two fields with labels, hints and explanations.
struct NameEntryForm {
    std::string title;
    std::string family_label, given_label;
    std::string family_hint, given_hint;
    std::string explanation, note;
    std::string family, given;  // in: defaults; out: as edited
    size_t field_bytes = 58;    // the most a field holds (Shift-JIS bytes)
};

// A file picker limited to one folder: `files` lists what the folder holds
// (file names only); `name` comes in proposed and goes out chosen.
struct FilePickerForm {
    std::string title;
    std::string filter;  // a caption for the listed files, e.g. "BMP Files (*.BMP)"
    bool saving = false;
    std::vector<std::string> files;
    std::string name;
    std::string error;  // shown under the name field (the last name refused)
};

// A dialog of sliders and check boxes: the volume and speed dialogs.
struct FormControl {
    enum class Kind { slider, check, button, note };
    Kind kind = Kind::slider;
    int id = 0;
    std::string label;
    int low = 0, high = 0;  // slider range; the value is a position in it
    int value = 0;
    bool enabled = true;
    bool vertical = false;
};

struct FormDialog {
    std::string title;
    std::vector<FormControl> controls;
    // Called after a control changed (a slider moved, a box clicked, a
    // button pressed); the procedure may change any control. Buttons with
    // the ids 1 (OK) and 2 (cancel) end the dialog after it returns.
    std::function<void(FormDialog&, int id)> changed = [](FormDialog&, int) {};
    // Called about every 20 ms while the dialog is open.
    std::function<void(FormDialog&)> tick = [](FormDialog&) {};

    FormControl* find(int id)
    {
        for (FormControl& control : controls)
            if (control.id == id)
                return &control;
        return nullptr;
    }
};

class HostUi {
public:
    virtual ~HostUi() = default;

    // Replaces the menu bar (an empty bar removes it). A greyed item is
    // still offered when `enabled_now` says so as its menu opens (the save
    // and load commands).
    virtual void set_menu_bar(std::vector<MenuBarItem> bar, std::function<bool(uint32_t)> enabled_now) = 0;
    // Modal dialogs: true when decided (OK), false when cancelled.
    virtual bool name_entry(NameEntryForm& form) = 0;
    virtual bool file_picker(FilePickerForm& form) = 0;
    // The id of the button that ended it (1 OK, 2 cancel).
    virtual int form(FormDialog& dialog) = 0;
    // A text box with an OK button (the about box).
    virtual void text_box(const std::string& title, const std::string& text) = 0;
};

}  // namespace r72
