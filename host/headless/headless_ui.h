// The headless backend's menu bar and dialogs: the bar is only kept (the
// input file chooses commands with `menu ID`), and the dialogs take their
// answers from the input file's typed text and keys (see input_script.h).
// Each dialog writes one line to standard error when it ends:
//   r72: dialog: TITLE -> ok|cancel [FIELDS...]
#pragma once

#include <string>
#include <vector>

#include "host/host_ui.h"

namespace r72 {

class HeadlessUi : public HostUi {
public:
    void set_menu_bar(std::vector<MenuBarItem> bar, std::function<bool(uint32_t)> enabled_now) override;
    bool name_entry(NameEntryForm& form) override;
    bool file_picker(FilePickerForm& form) override;
    int form(FormDialog& dialog) override;
    void text_box(const std::string& title, const std::string& text) override;

    const std::vector<MenuBarItem>& menu_bar() const { return bar_; }
    // Every line written so far, for tests.
    const std::vector<std::string>& log() const { return log_; }

private:
    void write_log(std::string line);

    std::vector<MenuBarItem> bar_;
    std::vector<std::string> log_;
};

}  // namespace r72
